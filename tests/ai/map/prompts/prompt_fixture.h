/*
 * Builds the small map that prompt tests work on and reads the expected prompt text to compare
 * with. The node and sheet builders fill in one shared map id, and promptFixtureMap() joins their
 * results into a single-sheet tree. Children name their parent by id, so the ids of the sheet's
 * root and of the nodes have to agree.
 */
#pragma once

#include "model/map_document.h"

#include <QFile>
#include <QString>

namespace corvane::test {

// Passing std::nullopt as the parent makes a root; the default sheet matches the only sheet of the
// fixture map.
inline MapNode promptNode(QString id, std::optional<QString> parentId, QString text, QString sheetId = QStringLiteral("sheet-1")) {
  MapNode node;
  node.id = std::move(id);
  node.mapId = QStringLiteral("map-1");
  node.sheetId = std::move(sheetId);
  node.parentId = std::move(parentId);
  node.text = std::move(text);
  return node;
}

inline MapSheet promptSheet(QString id, QString title, QString rootId) {
  MapSheet sheet;
  sheet.id = std::move(id);
  sheet.mapId = QStringLiteral("map-1");
  sheet.title = std::move(title);
  sheet.rootNodeId = std::move(rootId);
  return sheet;
}

// A small map whose texts hold what a prompt must pass on exactly: a double quote and "<" in a
// node text, an encoded entity in a note, reserved and visible attributes, a padded link and a
// collapsed branch.
inline MapDocument promptFixtureMap() {
  MapDocument map;
  map.id = QStringLiteral("map-1");
  map.title = QStringLiteral("Physics \"101\"");
  map.sheets = {promptSheet(QStringLiteral("sheet-1"), QStringLiteral("Main"), QStringLiteral("rootnode-1111"))};

  MapNode root = promptNode(QStringLiteral("rootnode-1111"), std::nullopt, QStringLiteral("Physics"));
  root.noteHtml = QStringLiteral("<p>Study of matter</p>");
  MapNode waves = promptNode(QStringLiteral("a1b2c3d4e5f6"), root.id, QStringLiteral("Waves \"and\" <light>"));
  // Decoding &amp;lt; once gives the text &lt;, while a second decoding would turn it into a bare
  // less-than sign.
  waves.noteHtml = QStringLiteral("<p>Alpha</p><p>Beta &amp;lt; Co</p>");
  waves.detailHtml = QStringLiteral("<b>Short</b> def");
  waves.tags = {QStringLiteral("optics"), QStringLiteral("waves")};
  waves.attributes = {{QStringLiteral("cvx.analysisKey"), QStringLiteral("k1")}, {QStringLiteral("owner"), QStringLiteral("Ann")}};
  waves.link = QStringLiteral("  https://example.org/w  ");
  waves.icons = {QStringLiteral("star")};
  MapNode mechanics = promptNode(QStringLiteral("bbbbbbbbbbbb-2"), root.id, QStringLiteral("Mechanics"));
  // Its child is still in the node list, so collapsing hides nothing from code that walks the
  // nodes.
  mechanics.collapsed = true;
  MapNode interference = promptNode(QStringLiteral("g1"), waves.id, QStringLiteral("Interference"));
  MapNode hidden = promptNode(QStringLiteral("hidden-child-1"), mechanics.id, QStringLiteral("Hidden"));
  map.nodes = {root, waves, mechanics, interference, hidden};
  return map;
}

inline QString promptGolden(const QString& name) {
  QFile file(QStringLiteral(CORVANE_PROMPTS_TEST_DATA "/") + name);
  // A file that cannot be opened gives a text naming it, so the comparison fails with the cause in
  // view.
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing golden file %1>").arg(name);
  return QString::fromUtf8(file.readAll());
}

} // namespace corvane::test
