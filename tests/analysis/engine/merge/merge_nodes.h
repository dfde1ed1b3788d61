#pragma once

#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "model/map_node.h"
#include "view/canvas/analysis_marks.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace corvane::test {

// A node of sheet "s" created at `createdSecond`, with the attributes given.
inline MapNode sheetNode(const QString& id, std::optional<QString> parentId, const QString& text = QString(),
                         NodeAttributeList attributes = {}, qint64 createdSecond = 0) {
  MapNode node;
  node.id = id;
  node.mapId = QStringLiteral("m");
  node.sheetId = QStringLiteral("s");
  node.parentId = std::move(parentId);
  node.text = text.isEmpty() ? id : text;
  node.attributes = std::move(attributes);
  node.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + createdSecond, QTimeZone::utc());
  node.modifiedAt = node.createdAt;
  return node;
}

// The hash text an analysis writes for a node of that title, detail text and parent identity,
// with an empty note.
inline QString writtenHash(const QString& title, const QString& detailText, const QString& parentIdentity) {
  FieldHashes hashes;
  hashes.t = analysisHash(collapseWhitespace(title));
  hashes.d = analysisHash(detailText);
  hashes.n = analysisHash(QString());
  hashes.p = analysisHash(parentIdentity);
  return hashes.format();
}

} // namespace corvane::test
