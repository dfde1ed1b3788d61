#pragma once

#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "model/map_node.h"
#include "view/canvas/analysis_marks.h"

#include <QTimeZone>

#include <optional>

namespace corvane::bench {

// The analysis key of part i: the lens root for 0.
inline QString partKey(int index) { return index == 0 ? QStringLiteral("root") : QStringLiteral("k%1").arg(index); }

// Part i of an analysed sheet "s" of map "m", under part `parent`, as run "run-1" wrote it: its
// title, its detail and evidence line, and the hashes of what was written.
inline MapNode analysedPart(int index, std::optional<int> parent) {
  MapNode node;
  node.id = QStringLiteral("n%1").arg(index);
  node.mapId = QStringLiteral("m");
  node.sheetId = QStringLiteral("s");
  if (parent) node.parentId = QStringLiteral("n%1").arg(*parent);
  node.text = QStringLiteral("Part %1").arg(index);
  node.detailHtml = QStringLiteral("<p>What part %1 does.</p><p>Evidence: src/part_%1.cpp</p>").arg(index);
  node.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + index, QTimeZone::utc());
  FieldHashes hashes;
  hashes.t = analysisHash(node.text);
  hashes.d = analysisHash(QStringLiteral("What part %1 does. Evidence: src/part_%1.cpp").arg(index));
  hashes.n = analysisHash(QString());
  hashes.p = analysisHash(parent ? partKey(*parent) : QStringLiteral("node:"));
  node.attributes = {{analysis_attribute::key, partKey(index)},
                     {analysis_attribute::runId, QStringLiteral("run-1")},
                     {analysis_attribute::runAt, QStringLiteral("2026-12-01T00:00:00.000Z")},
                     {analysis_attribute::evidence, QStringLiteral("[\"src/part_%1.cpp\"]").arg(index)},
                     {analysis_attribute::hash, hashes.format()}};
  return node;
}

} // namespace corvane::bench
