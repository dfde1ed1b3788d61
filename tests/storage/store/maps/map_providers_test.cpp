#include "map_store_fixture.h"

#include "app/log/log.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/maps/map_list_provider.h"
#include "support/temp_database.h"

#include <QSignalSpy>

namespace corvane::test {
namespace {

class MapProvidersTest : public MapStoreFixture {
 protected:
  void SetUp() override { store.insertMapDocument(threeSheetDocument()); }
  MapDocumentProvider documents{store};
  MapListProvider maps{store};
};

TEST_F(MapProvidersTest, TheDocumentIsKeptUntilAWriteToTheMapsTablesAndThenReadAgain) {
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  EXPECT_EQ(documents.document("m1").title, "Three sheets");
  // A read of the cache touches no table.
  const QStringList issued = statementsOf([&] { EXPECT_EQ(documents.document("m1").nodes.size(), 9); });
  EXPECT_EQ(issued, QStringList());

  store.updateNodes("m1", {{"m1-s0-a-root", [] {
                              schema::NodesCompanion c;
                              c.nodeText = QStringLiteral("Renamed root");
                              return c;
                            }()}});
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().first().toString(), "m1");
  EXPECT_EQ(documents.document("m1").nodes.first().text, "Renamed root");

  // A failed write reports nothing.
  db().execute("CREATE TRIGGER refuse BEFORE UPDATE ON nodes BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_ANY_THROW(store.updateNodePositions({{"m1-s0-a-root", {1.0, 1.0}}}));
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(MapProvidersTest, AClosedDatabaseReadsAsAnEmptyMapAndOtherFailuresReachTheCaller) {
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  documents.document("m1");
  keys.forget();
  instance.invalidate();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(documents.document("m1"), MapDocument::empty("m1"));

  keys.set(MasterKey(QByteArray(32, char(0xA0))));
  EXPECT_ANY_THROW(documents.document("m1"));  // not the key of this database
  instance.invalidate();
  keys.set(MasterKey(TempDatabase::key()));
  EXPECT_THROW(documents.document("nope"), StateError);
  EXPECT_EQ(documents.document("m1").title, "Three sheets");
}

TEST_F(MapProvidersTest, TheMapListIsReadOnceAndAgainAfterAChangeOfTheMaps) {
  QSignalSpy changed(&maps, &MapListProvider::changed);
  EXPECT_EQ(maps.maps().size(), 1);
  EXPECT_EQ(statementsOf([&] { maps.maps(); }), QStringList());
  store.renameMap("m1", "Renamed");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(maps.maps().first().title, "Renamed");
  store.insertMapDocument(threeSheetDocument("m2"));
  EXPECT_EQ(maps.maps().size(), 2);
  instance.invalidate();
  EXPECT_EQ(maps.maps().size(), 2);
}

} // namespace
} // namespace corvane::test
