/*
 * Builds journal events from typed arguments: each builder packs its values into a JSON payload
 * and hands it to one local helper that pairs it with a kind string. The sequence number and the
 * time keep their defaults here. unexploredFoldersOf works in the other direction and reads back
 * the payload that unexploredEvent writes, so those two must agree on field names and types. No
 * state is kept between calls.
 */
#include "analysis/runs/journal/run_events.h"

namespace corvane {

namespace {

// None becomes JSON null, not "", so a reader can tell a missing parent id from an empty one.
JournalJson textOrNull(const std::optional<QString>& text) { return text ? JournalJson(text->toStdString()) : JournalJson(nullptr); }

// `keepRemovals` decides what happens to a value of none. For the pairs a = none and b = "x", true
// gives {"a": null, "b": "x"} and false gives {"b": "x"}. Values are assigned by key, so a later
// value written for the same key replaces the earlier one.
JournalJson attributeObject(const AttributeValues& values, bool keepRemovals) {
  JournalJson object = JournalJson::object();
  for (const auto& [key, value] : values)
    if (value || keepRemovals) object[key.toStdString()] = textOrNull(value);
  return object;
}

AnalysisRunEvent event(const QString& kind, JournalJson payload = JournalJson::object()) {
  AnalysisRunEvent built;
  built.kind = kind;
  built.payload = std::move(payload);
  return built;
}

} // namespace

AnalysisRunEvent nodesAddedEvent(const QString& parentKey, const QString& parentId, const QList<AddedNodeEntry>& nodes,
                                 const QStringList& contributionIds, const QStringList& edgeIds, bool stackOwned) {
  JournalJson entries = JournalJson::array();
  for (const AddedNodeEntry& node : nodes) {
    JournalJson entry{{"key", node.key.toStdString()}, {"id", node.id.toStdString()}};
    // An unknown hash leaves the field out instead of writing null, so readers have to test for
    // its presence.
    if (node.hash) entry["hash"] = node.hash->toStdString();
    entries.push_back(std::move(entry));
  }
  JournalJson payload{{"parentKey", parentKey.toStdString()},
                      {"parentId", parentId.toStdString()},
                      {"nodes", std::move(entries)},
                      {"contributions", journalTextList(contributionIds)},
                      {"edges", journalTextList(edgeIds)}};
  // Written only when true; a payload without the field therefore means false.
  if (stackOwned) payload["stackOwned"] = true;
  return event(run_event_kind::nodesAdded, std::move(payload));
}

AnalysisRunEvent nodeUpdatedEvent(const QString& key, const QString& nodeId, const JournalJson& before, const QString& afterHash,
                                  const std::optional<QString>& afterStyle, const QStringList& contributionIds) {
  JournalJson after{{"hash", afterHash.toStdString()}};
  if (afterStyle) after["style"] = afterStyle->toStdString();
  // A `before` that is not an object, such as null, is stored as {}, so readers find an object
  // there in either case.
  return event(run_event_kind::nodeUpdated,
               {{"key", key.toStdString()},
                {"nodeId", nodeId.toStdString()},
                {"before", before.is_object() ? before : JournalJson::object()},
                {"after", std::move(after)},
                {"contributions", journalTextList(contributionIds)}});
}

AnalysisRunEvent nodeMovedEvent(const QString& key, const QString& nodeId, const std::optional<QString>& fromParentId,
                                const QString& toParentId) {
  return event(run_event_kind::nodeMoved, {{"key", key.toStdString()},
                                           {"nodeId", nodeId.toStdString()},
                                           {"from", textOrNull(fromParentId)},
                                           {"to", toParentId.toStdString()}});
}

AnalysisRunEvent markedEvent(const QString& key, const QString& nodeId, const AttributeValues& set, const AttributeValues& before) {
  // A none in `set` is kept as null because it records a removal, while a none in `before` is
  // dropped.
  return event(run_event_kind::marked, {{"key", key.toStdString()},
                                        {"nodeId", nodeId.toStdString()},
                                        {"set", attributeObject(set, true)},
                                        {"before", attributeObject(before, false)}});
}

AnalysisRunEvent reanalysisEvent(const QStringList& basedOnRunIds, bool everything) {
  return event(run_event_kind::reanalysis, {{"basedOn", journalTextList(basedOnRunIds)}, {"everything", everything}});
}

AnalysisRunEvent unexploredEvent(const QList<UnexploredFolderEntry>& folders) {
  JournalJson list = JournalJson::array();
  for (const UnexploredFolderEntry& folder : folders)
    list.push_back({{"path", folder.path.toStdString()}, {"sourceFiles", folder.sourceFiles}});
  return event(run_event_kind::unexplored, {{"folders", std::move(list)}});
}

// The event's kind is not checked. A payload without a "folders" list gives the same empty result
// as an event that lists no folders, so the caller has to pick the right event first.
QList<UnexploredFolderEntry> unexploredFoldersOf(const AnalysisRunEvent& event) {
  QList<UnexploredFolderEntry> folders;
  const auto list = event.payload.find("folders");
  if (list == event.payload.end() || !list->is_array()) return folders;
  for (const JournalJson& entry : *list) {
    if (!entry.is_object()) continue;
    const auto path = entry.find("path");
    const auto files = entry.find("sourceFiles");
    // Each iterator is compared with end() before its type is looked at, because dereferencing
    // end() is undefined. A count stored as 3.0 is a floating-point number in JSON and drops the
    // entry; 3 is accepted.
    if (path == entry.end() || !path->is_string() || files == entry.end() || !files->is_number_integer()) continue;
    folders.append({QString::fromStdString(path->get<std::string>()), files->get<qint64>()});
  }
  return folders;
}

AnalysisRunEvent bannerDismissedEvent() { return event(run_event_kind::bannerDismissed); }
AnalysisRunEvent resumedEvent() { return event(run_event_kind::resumed); }
AnalysisRunEvent revertedEvent(AnalysisRunState previous) {
  // The state is stored by its enum name, so changing that name changes what new events contain
  // while stored ones keep the old text.
  return event(run_event_kind::reverted, {{"state", enumName(previous).toStdString()}});
}
AnalysisRunEvent revertUndoneEvent() { return event(run_event_kind::revertUndone); }

} // namespace corvane
