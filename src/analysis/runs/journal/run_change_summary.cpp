#include "analysis/runs/journal/run_change_summary.h"

#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/run_events.h"

namespace corvane {

namespace {

std::optional<QString> textMember(const JournalJson& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

const JournalJson* member(const JournalJson& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The texts of a list into `texts`; nothing when it is no list.
void insertTexts(QSet<QString>& texts, const JournalJson* list) {
  if (!list || !list->is_array()) return;
  for (const JournalJson& entry : *list)
    if (entry.is_string()) texts.insert(QString::fromStdString(entry.get<std::string>()));
}

void foldAdded(RunChangeSummary& summary, const JournalJson& payload) {
  const JournalJson* nodes = member(payload, "nodes");
  const JournalJson* flag = member(payload, "stackOwned");
  const bool stackOwned = flag && flag->is_boolean() && flag->get<bool>();
  if (nodes && nodes->is_array()) {
    for (const JournalJson& entry : *nodes) {
      const auto id = textMember(entry, "id");
      const auto key = textMember(entry, "key");
      if (!id || !key) continue;
      if (stackOwned)
        summary.stackOwnedNodes.insert(*id);
      else
        summary.addedNodes.insert(*id, {*id, *key, textMember(entry, "hash")});
    }
  }
  if (!stackOwned) insertTexts(summary.addedEdges, member(payload, "edges"));
}

void foldUpdated(RunChangeSummary& summary, const JournalJson& payload) {
  const auto nodeId = textMember(payload, "nodeId");
  const JournalJson* before = member(payload, "before");
  if (!nodeId || !textMember(payload, "key") || !before || !before->is_object()) return;
  UpdatedNodeRecord& entry = summary.updatedNodes[*nodeId];
  for (const auto& [field, value] : before->items())
    if (!entry.before.contains(field)) entry.before[field] = value;
  if (const JournalJson* after = member(payload, "after"); after && after->is_object()) {
    if (const auto hash = textMember(*after, "hash")) entry.afterHash = hash;
    if (const auto style = textMember(*after, "style")) entry.afterStyle = style;
  }
  insertTexts(summary.contributionIds, member(payload, "contributions"));
}

void foldMoved(RunChangeSummary& summary, const JournalJson& payload) {
  const auto nodeId = textMember(payload, "nodeId");
  const auto to = textMember(payload, "to");
  const JournalJson* from = member(payload, "from");
  if (!nodeId || !to || !from || !(from->is_string() || from->is_null())) return;
  const auto earlier = summary.movedNodes.constFind(*nodeId);
  const std::optional<QString> first = earlier != summary.movedNodes.constEnd() ? earlier->from : textMember(payload, "from");
  summary.movedNodes.insert(*nodeId, {first, *to});
}

void foldReanalysis(RunChangeSummary& summary, const JournalJson& payload) {
  const JournalJson* everything = member(payload, "everything");
  ReanalysisRecord reanalysis{{}, everything && everything->is_boolean() && everything->get<bool>()};
  insertTexts(reanalysis.basedOn, member(payload, "basedOn"));
  summary.reanalysis = std::move(reanalysis);
}

void foldMarked(RunChangeSummary& summary, const JournalJson& payload) {
  const auto nodeId = textMember(payload, "nodeId");
  const JournalJson* set = member(payload, "set");
  if (!nodeId || !set || !set->is_object()) return;
  const JournalJson* before = member(payload, "before");
  QHash<QString, MarkedAttributeRecord>& marks = summary.markedNodes[*nodeId];
  for (const auto& [key, value] : set->items()) {
    if (!value.is_string() && !value.is_null()) continue;
    const QString attribute = QString::fromStdString(key);
    const std::optional<QString> newValue =
        value.is_string() ? std::optional<QString>(QString::fromStdString(value.get<std::string>())) : std::nullopt;
    const auto earlier = marks.constFind(attribute);
    const std::optional<QString> first =
        earlier != marks.constEnd() ? earlier->before : (before && before->is_object() ? textMember(*before, key.c_str()) : std::nullopt);
    marks.insert(attribute, {first, newValue});
  }
}

} // namespace

RunChangeSummary RunChangeSummary::fromEvents(const QList<AnalysisRunEvent>& events) {
  RunChangeSummary summary;
  for (const AnalysisRunEvent& event : events) summary.fold(event);
  return summary;
}

void RunChangeSummary::fold(const AnalysisRunEvent& event) {
  if (!event.payload.is_object()) return;
  if (event.kind == run_event_kind::nodesAdded)
    foldAdded(*this, event.payload);
  else if (event.kind == run_event_kind::nodeUpdated)
    foldUpdated(*this, event.payload);
  else if (event.kind == run_event_kind::nodeMoved)
    foldMoved(*this, event.payload);
  else if (event.kind == run_event_kind::reanalysis)
    foldReanalysis(*this, event.payload);
  else if (event.kind == run_event_kind::marked)
    foldMarked(*this, event.payload);
}

RunChangeSummary readRunChangeSummary(AnalysisJournal& journal, const QString& runId) {
  RunChangeSummary summary;
  journal.forEachEvent(runId, [&](const AnalysisRunEvent& event) { summary.fold(event); });
  return summary;
}

} // namespace corvane
