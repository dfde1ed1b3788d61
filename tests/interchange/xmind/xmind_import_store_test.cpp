/*
 * Takes .xmind workbooks through the whole import: zip bytes are read by the standard importers,
 * the resulting maps are inserted into a database in a temporary directory, and the checks run on
 * what is loaded back. This catches records that read well but collide or lose data in storage,
 * such as repeated topic or style ids.
 */
#include "interchange/import_reading.h"
#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"
#include "zip_writer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace corvane {
namespace {

// Reads the chosen .xmind files as the import does and writes every map into an encrypted
// database, then loads them back.
class XmindImportStoreTest : public ::testing::Test {
 protected:
  XmindImportStoreTest() : instance(slot(), [this] { return directory.path(); }), store(instance) {}

  // One key slot serves all tests of the class. The function static is filled by the lambda on
  // first use and outlives every fixture, so a reference to it stays valid.
  static const SessionKeySlot& slot() {
    static SessionKeySlot keys = [] {
      SessionKeySlot k;
      k.set(MasterKey(QByteArray(32, '\x42')));
      return k;
    }();
    return keys;
  }

  // Returns the documents as the store gives them back, not as the reader made them. A failed file
  // is reported with EXPECT because ASSERT cannot be used in a function that returns a value; the
  // maps that could be read are still stored.
  QList<MapDocument> importFiles(const QList<PickedImportFile>& files) {
    NodeMeasurer measurer;
    const ImportReadResult read = readChosenFiles(files, ImporterRegistry::standard(), measurer);
    EXPECT_TRUE(read.failed.isEmpty()) << (read.failed.isEmpty() ? "" : read.failed[0].message.toStdString());
    QList<MapDocument> stored;
    for (const ReadMap& map : read.maps) {
      store.insertMapDocument(map.document);
      stored.append(store.loadMapDocument(map.document.id));
    }
    return stored;
  }

  // The order of these members matters: the store is built on the instance, and both are destroyed
  // before the directory is removed.
  QTemporaryDir directory;
  DatabaseInstance instance;
  AppDatabase store;
};

// Without styles the archive has no styles.xml at all, rather than an empty one.
PickedImportFile xmindFile(const QByteArray& json, const QByteArray& styles = {}) {
  QList<test::ZipEntry> entries{{"content.json", json}};
  if (!styles.isEmpty()) entries.append({"styles.xml", styles});
  return {QStringLiteral("workbook.xmind"), test::writeZip(entries)};
}

TEST_F(XmindImportStoreTest, EachSheetOfAWorkbookBecomesAMapTitledByItsRoot) {
  const QList<MapDocument> maps = importFiles({xmindFile(R"j([
    {"id":"s1","rootTopic":{"id":"r1","title":"Alpha","children":{"attached":[{"id":"c","title":"child"}]}}},
    {"id":"s2","rootTopic":{"id":"r2","title":"Beta"}},
    {"id":"s3","title":"ignored","rootTopic":{"id":"r3","title":"Gamma"}}])j")});
  ASSERT_EQ(maps.size(), 3);
  QStringList titles;
  for (const MapDocument& map : maps) titles.append(map.title);
  // The third sheet has a title of its own, yet its root's title wins.
  EXPECT_EQ(titles, QStringList({"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(maps[0].nodes.size(), 2);
  EXPECT_EQ(store.getAllMaps().size(), 3);
}

TEST_F(XmindImportStoreTest, AWorkbookWithNamedStylesImportedTwiceGivesTwoStyledMaps) {
  const PickedImportFile file = xmindFile(
      R"j([{"rootTopic":{"title":"Root","children":{"attached":[{"title":"Styled","styleId":"red"}]}}}])j",
      R"x(<xmap-styles xmlns:fo="urn:fo"><styles>
        <style id="red" type="topic"><topic-properties fo:color="#ff0000"/></style>
        <style id="red" type="topic"><topic-properties fo:color="#ee0000"/></style></styles></xmap-styles>)x");
  const QList<MapDocument> first = importFiles({file});
  const QList<MapDocument> second = importFiles({file});
  ASSERT_EQ(first.size(), 1);
  ASSERT_EQ(second.size(), 1);
  // The second import of the same file must add a map beside the first, not replace it or fail on
  // its ids.
  EXPECT_EQ(store.getAllMaps().size(), 2);
  for (const QString& mapId : {first[0].id, second[0].id}) {
    const MapDocument map = store.loadMapDocument(mapId);
    EXPECT_EQ(map.namedStyles.size(), 2) << mapId.toStdString();
    bool styled = false;
    // The topic carries just a styleId in the JSON, so a colour on the node shows that the named
    // style was applied to it and survived storage.
    for (const MapNode& node : map.nodes) styled = styled || (node.text == u"Styled" && node.style.color.has_value());
    EXPECT_TRUE(styled) << mapId.toStdString();
  }
}

TEST_F(XmindImportStoreTest, TwoTopicsOfOneIdAreBothStored) {
  const QList<MapDocument> maps = importFiles({xmindFile(
      R"j([{"rootTopic":{"id":"r","title":"Root","children":{"attached":[{"id":"x","title":"One"},{"id":"x","title":"Two"}]}}}])j")});
  ASSERT_EQ(maps.size(), 1);
  QStringList texts;
  for (const MapNode& node : maps[0].nodes) texts.append(node.text);
  // Sorted so that the check is about which topics were stored, not the order they are loaded in.
  texts.sort();
  EXPECT_EQ(texts, QStringList({"One", "Root", "Two"}));
}

} // namespace
} // namespace corvane
