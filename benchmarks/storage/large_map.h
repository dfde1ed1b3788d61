#pragma once

#include "model/map_document.h"

#include <QDateTime>

#include <functional>

namespace corvane::bench {

inline QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

// How a generated map of one sheet is named and shaped.
struct LargeMapShape {
  QString mapId = QStringLiteral("m");
  QString title = QStringLiteral("Large");
  QString sheetId = QStringLiteral("s");
  std::function<QString(int)> nodeId = [](int i) { return QStringLiteral("n%1").arg(i); };
  int fanOut = 2;         // children per parent
  bool nodeLinks = false; // a node link on one node in 30
};

// One sheet of `nodeCount` nodes, each with text, a note, attributes and icons, and a relation per
// 20 nodes and a boundary per 200: the map the store and share benchmarks read and write.
inline MapDocument largeMap(int nodeCount, const LargeMapShape& shape = {}) {
  MapDocument document;
  document.id = shape.mapId;
  document.title = shape.title;
  document.createdAt = document.modifiedAt = at(1'700'000'000);
  const auto& id = shape.nodeId;
  const QString& sheet = shape.sheetId;
  document.sheets.append({sheet, document.id, QStringLiteral("Sheet"), id(0), 0});
  for (int i = 0; i < nodeCount; ++i) {
    MapNode node;
    node.id = id(i);
    node.mapId = document.id;
    node.sheetId = sheet;
    if (i > 0) node.parentId = id((i - 1) / shape.fanOut);
    node.text = QStringLiteral("Node number %1 with a title of ordinary length").arg(i);
    node.noteHtml = QStringLiteral("<p>A short note</p>");
    node.positionX = i * 1.5;
    node.positionY = i * -0.5;
    node.createdAt = node.modifiedAt = at(1'700'000'000 + i);
    node.attributes = {{QStringLiteral("owner"), QStringLiteral("ana")}};
    node.icons = {QStringLiteral("star")};
    if (shape.nodeLinks && i % 30 == 7) node.link = QStringLiteral("node:") + id(i / 2);
    document.nodes.append(node);
    if (i % 20 == 1) document.relations.append({node.id + QStringLiteral("-r"), document.id, sheet, node.id, id(i / 3), std::nullopt, {}});
    if (i % 200 == 1)
      document.boundaries.append({node.id + QStringLiteral("-b"), document.id, sheet, {node.id, id(i + 1)}, std::nullopt, std::nullopt});
  }
  return document;
}

} // namespace corvane::bench
