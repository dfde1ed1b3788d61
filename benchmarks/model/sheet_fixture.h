#pragma once

#include "model/map_node.h"

#include <QGuiApplication>
#include <QList>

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

// A sheet of `count` unplaced nodes under one root, each parent with up to six children, with a
// mix of titles, tags, icons and details as real maps have.
inline QList<MapNode> generatedSheet(int count) {
  QList<MapNode> nodes;
  nodes.reserve(count);
  for (int i = 0; i < count; ++i) {
    MapNode node;
    node.id = QStringLiteral("node-%1").arg(i);
    node.mapId = QStringLiteral("map");
    node.sheetId = QStringLiteral("sheet");
    if (i > 0) node.parentId = QStringLiteral("node-%1").arg((i - 1) / 6);
    const int title = i % distinctTitles;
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

} // namespace corvane::bench
