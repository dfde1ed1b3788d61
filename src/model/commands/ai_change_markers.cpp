#include "model/commands/ai_change_markers.h"

namespace corvane {

void AiChangeMarkers::setPending(const QString& mapId, EditCommandPtr batch, QHash<QString, SheetMarks> sheets) {
  batches_.insert(mapId, std::move(batch));
  sheets_.insert(mapId, std::move(sheets));
}

AiChangeMarkers::SheetMarks AiChangeMarkers::sheetMarks(const QString& mapId, const QString& sheetId) const {
  return sheets_.value(mapId).value(sheetId);
}

QSet<QString> AiChangeMarkers::contributionIds(const QString& mapId) const {
  QSet<QString> ids;
  for (const SheetMarks& marks : sheets_.value(mapId)) ids.unite(marks.contributionIds);
  return ids;
}

void AiChangeMarkers::clear(const QString& mapId) {
  batches_.remove(mapId);
  sheets_.remove(mapId);
}

} // namespace corvane
