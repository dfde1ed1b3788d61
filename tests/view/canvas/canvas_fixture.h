#pragma once

#include "model/map_document.h"

namespace corvane::test {

// A node of map "m", sheet "s".
MapNode fixtureNode(const QString& id, const std::optional<QString>& parentId, const QString& text);

// A document of one sheet "s" whose root is the first node.
MapDocument documentOf(QList<MapNode> nodes, QList<MapRelation> relations = {});

// A map that shows everything the canvas draws: every shape and border pattern, clouds, every
// relation arrow kind, icons, badges, tags, long texts, a collapsed branch and analysis marks.
MapDocument richFixtureMap();

} // namespace corvane::test
