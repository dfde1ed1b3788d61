#pragma once

#include "model/map_document.h"
#include "model/map_node.h"

#include <QGuiApplication>
#include <QList>
#include <QSet>

#include <stdexcept>

namespace corvane::bench {

// Text layout needs a GUI application; the offscreen platform serves without a display.
inline void ensureGuiApplication() {
  static int argc = 1;
  static char name[] = "model_benchmark";
  static char* argv[] = {name, nullptr};
  if (qGuiApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
}

// Distinct titles in a sheet. The measurer keeps at most 50,000 sizes, so larger sheets reuse
// titles: otherwise no cache could be warm for them.
inline constexpr int distinctTitles = 40'000;

// How a generated sheet is shaped and named.
struct SheetOptions {
  QString sheetId = QStringLiteral("sheet");
  int fanOut = 6; // children per parent; at least the count: all under the root
  // Every node its own title, past the measurer's cache bound too.
  bool distinctTitles = false;
};

// A sheet of `count` unplaced nodes under one root, each parent with up to `fanOut` children,
// with a mix of titles, tags, icons and details as real maps have. Ids are "node-" and the index,
// after the sheet id and "-" for any sheet but "sheet".
inline QList<MapNode> generatedSheet(int count, const SheetOptions& options = {}) {
  const QString prefix = (options.sheetId == QStringLiteral("sheet") ? QString() : options.sheetId + QLatin1Char('-')) +
                         QStringLiteral("node-");
  QList<MapNode> nodes;
  nodes.reserve(count);
  for (int i = 0; i < count; ++i) {
    MapNode node;
    node.id = prefix + QString::number(i);
    node.mapId = QStringLiteral("map");
    node.sheetId = options.sheetId;
    if (i > 0) node.parentId = prefix + QString::number((i - 1) / options.fanOut);
    const int title = options.distinctTitles ? i : i % distinctTitles;
    node.text = title % 7 == 0 ? QStringLiteral("A longer topic title that wraps onto a second line %1").arg(title)
                               : QStringLiteral("Topic %1").arg(title);
    if (title % 5 == 0) node.tags = {QStringLiteral("todo"), QStringLiteral("idea")};
    if (title % 11 == 0) node.icons = {QStringLiteral("flag")};
    if (title % 13 == 0) node.detailHtml = QStringLiteral("<p>Some detail for %1</p>").arg(title);
    if (i > 0 && i <= 6 && i % 2 == 0) node.positionSide = PositionSide::topOrLeft;
    nodes.append(node);
  }
  return nodes;
}

// The node in the middle of `nodes` (in their order) that has children, the root left out.
inline MapNode middleParent(const QList<MapNode>& nodes) {
  QSet<QString> parents;
  for (const MapNode& node : nodes)
    if (node.parentId) parents.insert(*node.parentId);
  QList<const MapNode*> withChildren;
  for (const MapNode& node : nodes)
    if (parents.contains(node.id) && node.parentId) withChildren.append(&node);
  if (withChildren.isEmpty()) throw std::runtime_error("no node but the root has children");
  return *withChildren[withChildren.size() / 2];
}

// A map "map" titled "Benchmark" holding one sheet per node list (its id the nodes' sheet id, its
// root the first node), every row created and modified at one fixed time.
inline MapDocument benchmarkMap(const QList<QList<MapNode>>& sheets) {
  MapDocument map;
  map.id = QStringLiteral("map");
  map.title = QStringLiteral("Benchmark");
  const QDateTime created = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  map.createdAt = map.modifiedAt = created;
  map.lastOpened = created;
  for (const QList<MapNode>& nodes : sheets) {
    const QString sheetId = nodes.first().sheetId;
    map.sheets.append({sheetId, map.id, sheetId, nodes.first().id, int(map.sheets.size())});
    for (MapNode node : nodes) {
      node.createdAt = node.modifiedAt = created;
      map.nodes.append(std::move(node));
    }
  }
  return map;
}

} // namespace corvane::bench
