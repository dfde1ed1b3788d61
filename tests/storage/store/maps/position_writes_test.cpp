#include "map_store_fixture.h"

#include <QRandomGenerator>

#include <bit>
#include <cmath>
#include <limits>

namespace corvane::test {
namespace {

class PositionWritesTest : public MapStoreFixture {
 protected:
  // A map of `nodeCount` nodes under one root, every other node without a point.
  void addMap(const QString& mapId, int nodeCount) {
    MapDocument document = threeSheetDocument(mapId);
    const QString sheet = mapId + QStringLiteral("-s0");
    const QString root = sheet + QStringLiteral("-a-root");
    for (int i = 0; i < nodeCount; ++i) {
      MapNode node = makeNode(mapId + QStringLiteral("-n%1").arg(i), mapId, sheet, root);
      if (i % 2 == 0) {
        node.positionX = i * 1.25;
        node.positionY = -i * 0.5;
      }
      document.nodes << node;
    }
    store.insertMapDocument(document);
  }
  // The stored point of `id`, each coordinate as the engine hands it back (a null stays null).
  std::pair<sql::SqlValue, sql::SqlValue> stored(const QString& id) {
    const QList<sql::SqlRow> found = rows("SELECT position_x, position_y FROM nodes WHERE id = ?", {id});
    EXPECT_EQ(found.size(), 1) << id.toStdString();
    return found.isEmpty() ? std::pair<sql::SqlValue, sql::SqlValue>{} : std::pair{found[0].value("position_x"), found[0].value("position_y")};
  }
};

// Coordinates whose last bits a text round trip or a conversion would lose.
std::optional<double> awkwardCoordinate(QRandomGenerator& random, int i) {
  switch (i % 7) {
    case 0: return std::nullopt;
    case 1: return 1.0 / 3.0 * (i + 1);
    case 2: return std::bit_cast<double>(random.generate64() & 0x7fefffffffffffffULL); // any finite bits
    case 3: return -std::numeric_limits<double>::denorm_min() * i;
    case 4: return std::nextafter(double(i), 1e9);
    case 5: return 1e15 + 0.5;
    default: return double(i); // whole
  }
}

TEST_F(PositionWritesTest, ManyRowsEndAsOneUpdateARowLeavesThemAndFillingSetsOnlyUnplacedOnes) {
  // Written in statements of several rows each: 1 row, a few, and more than one statement holds.
  for (const int size : {1, 7, 701}) {
    SCOPED_TRACE(size);
    const QString written = QStringLiteral("w%1").arg(size);
    const QString reference = QStringLiteral("r%1").arg(size);
    const QString filled = QStringLiteral("f%1").arg(size);
    for (const QString& map : {written, reference, filled}) addMap(map, size);
    QRandomGenerator random{quint32(size)};
    QHash<QString, NodePosition> places;
    QHash<QString, NodePosition> fills;
    for (int i = 0; i < size; ++i) {
      const NodePosition place{awkwardCoordinate(random, i), awkwardCoordinate(random, i + 3)};
      places.insert(written + QStringLiteral("-n%1").arg(i), place);
      fills.insert(filled + QStringLiteral("-n%1").arg(i), place);
      const auto value = [](const std::optional<double>& v) { return v ? sql::SqlValue(*v) : sql::SqlValue(); };
      db().execute("UPDATE nodes SET position_x = ?, position_y = ? WHERE id = ?",
                   {value(place.x), value(place.y), reference + QStringLiteral("-n%1").arg(i)});
    }
    // An id no row has changes nothing.
    places.insert(QStringLiteral("gone"), {1.0, 2.0});
    fills.insert(QStringLiteral("gone"), {1.0, 2.0});

    store.updateNodePositions(places);
    EXPECT_EQ(store.fillUnsetPositions(fills), size / 2);
    for (int i = 0; i < size; ++i) {
      const QString n = QStringLiteral("-n%1").arg(i);
      const auto expected = stored(reference + n);
      EXPECT_EQ(stored(written + n), expected) << i;
      // A node with a point keeps it; an unplaced one takes what was worked out.
      const std::pair<sql::SqlValue, sql::SqlValue> kept{i * 1.25, -i * 0.5};
      EXPECT_EQ(stored(filled + n), i % 2 == 0 ? kept : expected) << i;
    }
    EXPECT_EQ(count("nodes", "id = 'gone'"), 0);
  }
}

} // namespace
} // namespace corvane::test
