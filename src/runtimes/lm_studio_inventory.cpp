#include "runtimes/lm_studio_inventory.h"

#include "app/log/errors.h"
#include "runtimes/runtime_json.h"

namespace corvane::runtimes {

namespace {

QString afterLastSlash(const QString& name) { return name.mid(name.lastIndexOf(u'/') + 1); }

bool isLoaded(const LmStudioModelEntry& entry) { return entry.state == QStringLiteral("loaded"); }

} // namespace

std::optional<QList<LmStudioModelEntry>> readLmStudioInventory(QByteArrayView body) {
  nlohmann::json reply;
  try {
    reply = parseRuntimeReply(body, QStringLiteral("The model list"));
  } catch (const FormatException&) {
    return std::nullopt;
  }
  if (!reply.is_object()) return std::nullopt;
  const auto data = reply.find("data");
  if (data == reply.end() || !data->is_array()) return std::nullopt;
  QList<LmStudioModelEntry> entries;
  for (const auto& item : *data) {
    if (!item.is_object()) return std::nullopt;
    entries.append({.id = memberText(item, "id").value_or(QString()),
                    .state = memberText(item, "state"),
                    .loadedContextLength = memberInteger(item, "loaded_context_length"),
                    .maxContextLength = memberInteger(item, "max_context_length")});
  }
  return entries;
}

bool lmStudioNamesMatch(const QString& id, const QString& model) {
  if (id.isEmpty() || model.isEmpty()) return false;
  return id.compare(model, Qt::CaseInsensitive) == 0 ||
         afterLastSlash(id).compare(afterLastSlash(model), Qt::CaseInsensitive) == 0;
}

QString lmStudioLoadedKey(const QString& name) { return afterLastSlash(name.toLower()).replace(u':', u'-'); }

std::optional<QString> loadedNameIn(const QList<LmStudioModelEntry>& inventory, const QString& model) {
  const QString key = lmStudioLoadedKey(model);
  if (key.isEmpty()) return std::nullopt;
  for (const LmStudioModelEntry& entry : inventory) {
    if (lmStudioLoadedKey(entry.id) == key && (!entry.state || isLoaded(entry))) return entry.id;
  }
  return std::nullopt;
}

QStringList residentIdsIn(const QList<LmStudioModelEntry>& inventory) {
  QStringList ids;
  for (const LmStudioModelEntry& entry : inventory) {
    if (isLoaded(entry) && !entry.id.isEmpty()) ids.append(entry.id);
  }
  return ids;
}

LmStudioModelFacts modelFactsIn(const QList<LmStudioModelEntry>& inventory, const QString& model) {
  for (const LmStudioModelEntry& entry : inventory) {
    if (!lmStudioNamesMatch(entry.id, model)) continue;
    return {.loadedWindow = isLoaded(entry) ? entry.loadedContextLength : std::nullopt,
            .maximumWindow = entry.maxContextLength};
  }
  return {};
}

} // namespace corvane::runtimes
