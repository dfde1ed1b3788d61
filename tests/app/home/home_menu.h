#pragma once

#include <QString>

namespace corvane {
class HomeScreen;
}

namespace corvane::test {

// Chooses the options menu entry `key` + id of a listed map, as the user reaches it by hovering
// the map's row.
void chooseHomeMapOption(HomeScreen& screen, const QString& mapId, const QString& key);

} // namespace corvane::test
