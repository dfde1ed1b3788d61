/*
 * Slices id lists and builds the placeholder text for statements that bind one value per id.
 */
#include "storage/store/id_chunks.h"

namespace corvane::store {

QList<QStringList> idChunks(const QStringList& ids) {
  QList<QStringList> chunks;
  // 900 ids give slices of 400, 400 and 100, as mid() stops at the list's end.
  for (qsizetype at = 0; at < ids.size(); at += kIdChunk) chunks.append(ids.mid(at, kIdChunk));
  return chunks;
}

QString placeholders(qsizetype count) { return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", ")); }

} // namespace corvane::store
