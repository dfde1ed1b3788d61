#pragma once

#include "model/map_document.h"

#include <functional>

namespace corvane::test {

// A node of map "m", sheet "s".
MapNode fixtureNode(const QString& id, const std::optional<QString>& parentId, const QString& text);

// A document of one sheet "s" whose root is the first node.
MapDocument documentOf(QList<MapNode> nodes, QList<MapRelation> relations = {});

// A map that shows everything the canvas draws: every shape and border pattern, clouds, every
// relation arrow kind, icons, badges, tags, long texts, a collapsed branch and analysis marks.
MapDocument richFixtureMap();

// Runs each part on a thread of its own (the first on the caller's), as the canvas's threads take
// work split by shard, and returns when all are done.
void runOnThreads(int parts, const std::function<void(int part)>& work);

} // namespace corvane::test
