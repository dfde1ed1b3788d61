/*
 * Runs the document, map list and contributions providers against a real store and checks when
 * they answer from memory, when they read the database again and what their changed signal says. A
 * plain write is announced at once. For the document, a write can also be bracketed by holdChanges
 * and refreshNodes, which patches the cached copy and sends one notice carrying the map id and,
 * where the change can be pinned down, the ids of the rows. Most checks of a patch compare it with
 * a fresh store.loadMapDocument, and those of caching look at the SQL issued meanwhile.
 */
#include "map_store_fixture.h"

#include "app/log/log.h"
#include "model/subtree_ids.h"
#include "storage/store/maps/ai_contributions_provider.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/maps/map_list_provider.h"
#include "storage/store/maps/stamped_upserts.h"
#include "support/temp_database.h"

#include <QSignalSpy>

namespace corvane::test {
namespace {

// The providers are built on the fixture's store before SetUp inserts the map, so the insert is a
// write they live through. Being members of the derived class, they are destroyed before the store
// they refer to.
class MapProvidersTest : public MapStoreFixture {
 protected:
  void SetUp() override { store.insertMapDocument(threeSheetDocument()); }
  MapDocumentProvider documents{store};
  MapListProvider maps{store};
};

TEST_F(MapProvidersTest, TheDocumentIsKeptUntilAWriteToTheMapsTablesAndThenReadAgain) {
  // The spy counts without an event loop running, so the checks below hold only if the signal is
  // emitted directly, within the call that writes.
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  // This first read fills the cache; the empty statement list below depends on it.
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
  // The spy is not cleared after the rename, so a count that stays at 1 shows that the aborted
  // update added no notice.
  EXPECT_ANY_THROW(store.updateNodePositions({{"m1-s0-a-root", {1.0, 1.0}}}));
  EXPECT_EQ(changed.count(), 1);
}

// The notice can name rows under two conditions together: the caller passed ids, and exactly one
// write happened since the hold. In the other cases its second argument is nullopt, which tells
// listeners that the extent of the change is not known.
TEST_F(MapProvidersTest, AHeldWriteOfNamedRowsPatchesTheDocumentAndItsNoticeNamesThem) {
  const auto rename = [&](const QString& id, const QString& text) {
    schema::NodesCompanion c;
    c.nodeText = text;
    store.updateNodes("m1", {{id, c}});
  };
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  // Puts the document in the cache before the first hold, so that there is something to patch.
  documents.document("m1");
  const QSet<QString> written{"m1-s0-a-root"};
  struct {
    const char* name;
    int writes;
    // The first set is what refreshNodes is told, the second what the notice is expected to carry.
    // They differ in the cases with two writes and with none, where the caller's ids do not match
    // what the tables saw.
    std::optional<QSet<QString>> ids;
    std::optional<QSet<QString>> named;
  } const cases[]{
      {"one write of the named rows", 1, written, written},
      {"a second write meanwhile, from elsewhere", 2, written, std::nullopt},
      {"a write without ids", 1, std::nullopt, std::nullopt},
      {"no write at all", 0, written, std::nullopt},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    changed.clear();
    documents.holdChanges();
    // Each round writes a text of its own, so a document left over from the round before cannot
    // pass the check at the end.
    const QString text = QStringLiteral("Renamed %1").arg(++round);
    for (int i = 0; i < c.writes; ++i) rename("m1-s0-a-root", text);
    EXPECT_EQ(changed.count(), 0) << "a held write tells nobody yet";
    // Ends the hold and sends the one notice, even in the last case, where nothing was written.
    documents.refreshNodes("m1", c.ids);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(1).value<std::optional<QSet<QString>>>(), c.named);
    // Reading here also has the document cached again for the next round. The last case is left
    // out because its text, "Renamed 4", is computed but not written: the root still reads
    // "Renamed 3".
    if (c.writes > 0) EXPECT_EQ(documents.document("m1").nodes.first().text, text);
  }
}

TEST_F(MapProvidersTest, NamedNewRowsArePatchedInWhereALoadPutsThem) {
  // Copied once, ahead of the cases, so its places stay put while the rows added pile up in the
  // map. The fourth case therefore patches a document that already has the three nodes added
  // before it, yet nodes[5] still means the sixth node of the first load.
  const MapDocument before = documents.document("m1");
  const MapNode parent = before.nodes[3];
  // Copies an existing node so that map, sheet and the other columns fit, then hangs the copy
  // under that node. Without an origin id the row's place has to follow from its own id.
  const auto added = [&](const QString& id, const std::optional<QString>& originId) {
    MapNode node = parent;
    node.id = id;
    node.parentId = parent.id;
    node.text = QStringLiteral("Added ") + id;
    schema::NodesCompanion row = node.toRow();
    if (originId) row.originId = *originId;
    return row;
  };
  struct {
    const char* name;
    QList<schema::NodesCompanion> rows;
  } const cases[]{
      {"one row whose origin sorts first", {added("new-a", QStringLiteral("0000"))}},
      {"one row sorting in the middle", {added("new-b", before.nodes[4].id + QStringLiteral("~"))}},
      {"one row sorting last, its id standing for its origin", {added("zzzz-new-c", std::nullopt)}},
      {"rows in one commit, one a change of an existing row",
       {added("new-d", QStringLiteral("zzzz")), added("new-e", QStringLiteral("0001")), [&] {
          schema::NodesCompanion row = before.nodes[5].toRow();
          row.nodeText = QStringLiteral("Changed beside them");
          return row;
        }()}},
  };
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    changed.clear();
    documents.holdChanges();
    QSet<QString> ids;
    // One transaction makes the rows of a case one commit. The fourth case writes three rows;
    // committed one by one they would count as several writes during the hold, and the notice
    // would no longer name them.
    db().inTransaction([&] {
      for (const schema::NodesCompanion& row : c.rows) {
        store.writeNodeRow(row);
        ids.insert(row.id.value());
      }
    });
    documents.refreshNodes("m1", ids);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(1).value<std::optional<QSet<QString>>>(), ids) << "patched, not dropped";
    // The lists are compared in order, so a node patched in at the wrong place fails even when its
    // content is right.
    EXPECT_EQ(documents.document("m1").nodes, store.loadMapDocument("m1").nodes);
  }
}

// What a commit wrote into the named rows is taken as written when it is only their folds: no row
// is read back. A named row that was not written, or another column written, reads whole rows.
// Either way the document equals a load, down to each time's zone.
// A document is built from the nodes columns it uses: rows that also hold search embeddings and
// foreign sharing stamps load, and are re-read into a patch, as the rows of the document written.
TEST_F(MapProvidersTest, RowsWithEmbeddingsAndStampsLoadAndPatchAsTheDocumentWritten) {
  db().execute("UPDATE nodes SET embedding = randomblob(3072), rev_author = 'peer', rev_counter = 7, "
               "ext_json = '{\"k\":1}' WHERE map_id = 'm1'");
  // Built afresh from the fixture, without the columns just filled by SQL. Equality with it shows
  // that those columns neither stop a load nor leave a trace in the document.
  const MapDocument written = threeSheetDocument();
  EXPECT_EQ(store.loadMapDocument("m1"), written);
  EXPECT_EQ(documents.document("m1"), written);

  const MapNode& renamed = written.nodes[3];
  schema::NodesCompanion row = renamed.toRow();
  row.nodeText = QStringLiteral("Renamed with its embedding kept");
  documents.holdChanges();
  store.writeNodeRow(row);
  // A second statement during the hold, on a column that the document does not carry. Whatever the
  // refresh makes of it, the result has to show the new text and equal a load.
  db().execute("UPDATE nodes SET embedding = randomblob(3072) WHERE id = '" + renamed.id + "'");
  documents.refreshNodes("m1", QSet<QString>{renamed.id});
  const MapDocument patched = documents.document("m1");
  EXPECT_EQ(patched.nodes[3].text, "Renamed with its embedding kept");
  EXPECT_EQ(patched, store.loadMapDocument("m1"));
}

// The third argument of refreshNodes hands over the rows as they were written. Whether they were
// used as they are is seen from the SQL issued inside that call, since the resulting document is
// the same on both paths.
TEST_F(MapProvidersTest, FoldsWrittenAloneAreTakenAsWrittenAndEqualALoad) {
  struct {
    const char* name;
    QList<qsizetype> toggled; // places in the document, each folded or unfolded
    QStringList missing;       // named besides them, no row of the map
    std::optional<QString> renamed; // the first toggled row is renamed too
    // True when the refresh has to manage without reading the nodes table.
    bool taken;
  } const cases[]{
      {"rows on two sheets folded", {1, 3, 6}, {}, std::nullopt, true},
      {"the same rows unfolded", {1, 3, 6}, {}, std::nullopt, true},
      {"a named row that was not written", {2}, {QStringLiteral("gone")}, std::nullopt, false},
      {"another column written", {4}, {}, QStringLiteral("Renamed beside its fold"), false},
  };
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Read anew in each round, because the toggles start from the current state: the second case
    // flips places 1, 3 and 6 back to what they were before the first.
    const MapDocument before = documents.document("m1");
    QHash<QString, schema::NodesCompanion> rows;
    // Ids in `missing` go into the set named to the refresh but not into the rows written. The
    // refresh thus hears of an id it has no values for, and the notice still has to name it.
    QSet<QString> ids(c.missing.begin(), c.missing.end());
    for (const qsizetype at : c.toggled) {
      schema::NodesCompanion row;
      row.collapsed = !before.nodes[at].collapsed;
      if (c.renamed && at == c.toggled.first()) row.nodeText = *c.renamed;
      rows.insert(before.nodes[at].id, row);
      ids.insert(before.nodes[at].id);
    }
    changed.clear();
    documents.holdChanges();
    const QDateTime modifiedAt = store.updateNodes("m1", rows);
    // The store picks the modified time while writing and returns it. The rows handed to the
    // refresh must carry that time, or nodes patched from them would differ from a load in
    // modifiedAt.
    for (schema::NodesCompanion& row : rows) row.modifiedAt = modifiedAt;
    const QStringList issued = statementsOf([&] { documents.refreshNodes("m1", ids, rows); });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(1).value<std::optional<QSet<QString>>>(), ids) << "patched, not dropped";
    const bool readBack = std::any_of(issued.begin(), issued.end(), [](const QString& statement) {
      return statement.contains(QLatin1String("FROM nodes"));
    });
    EXPECT_EQ(readBack, !c.taken) << issued.join('\n').toStdString();
    const MapDocument patched = documents.document("m1");
    const MapDocument loaded = store.loadMapDocument("m1");
    EXPECT_EQ(patched, loaded);
    // QDateTime's equality compares instants, so two times in different zones can be equal.
    // Comparing the JSON of each node catches such a difference.
    for (qsizetype i = 0; i < loaded.nodes.size(); ++i)
      EXPECT_EQ(patched.nodes[i].toJson(), loaded.nodes[i].toJson()) << i;
    // Makes sure the folds really changed, since a patch and a load that both missed the write
    // would also be equal.
    for (const qsizetype at : c.toggled) EXPECT_NE(patched.nodes[at].collapsed, before.nodes[at].collapsed);
  }
}

// Patches that add or remove no node reuse the list the cached one replaced once no one holds
// it: a document someone still holds never changes, and every patched document equals a load.
TEST_F(MapProvidersTest, PatchesInPlaceLeaveHeldDocumentsAsTheyWereAndEqualALoad) {
  // Does one step as a single commit within a hold: texts changed, then at most one node added and
  // one removed. Every id touched is collected, the removed one too, as the refresh has no other
  // word of it.
  const auto write = [&](const QList<std::pair<qsizetype, QString>>& texts, const std::optional<QString>& addedId,
                         const std::optional<QString>& removedId) {
    // The places in `texts` refer to this document, the one before the step. After a step that
    // adds or removes a row, the same number can mean another node.
    const MapDocument current = documents.document("m1");
    documents.holdChanges();
    QSet<QString> ids;
    db().inTransaction([&] {
      for (const auto& [at, text] : texts) {
        schema::NodesCompanion row = current.nodes[at].toRow();
        row.nodeText = text;
        store.writeNodeRow(row);
        ids.insert(row.id.value());
      }
      if (addedId) {
        MapNode node = current.nodes[2];
        node.id = *addedId;
        node.parentId = current.nodes[2].id;
        store.writeNodeRow(node.toRow());
        ids.insert(*addedId);
      }
      if (removedId) {
        store.removeNode(*removedId, true);
        ids.insert(*removedId);
      }
    });
    documents.refreshNodes("m1", ids);
  };
  // Each document handed out, held as a screen holds it, beside a copy of its nodes of its own.
  struct Held {
    MapDocument document;
    QList<MapNode> nodes;
  };
  const auto hold = [&] {
    const MapDocument document = documents.document("m1");
    // Built from iterators, the second list gets its own storage. A plain copy of a QList shares
    // its storage with the source, and a patch written into that storage would change both sides
    // of the comparison alike.
    return Held{document, QList<MapNode>(document.nodes.begin(), document.nodes.end())};
  };
  std::vector<Held> held{hold()};
  struct Step {
    QList<std::pair<qsizetype, QString>> texts;
    std::optional<QString> added;
    bool releaseHeld = false;
    std::optional<QString> removed;
  };
  // The order matters, because each step works on the lists and places left by the ones before.
  // Held documents are let go in some steps and kept in others, so both copying and reuse are met,
  // with rows added and removed around them.
  const Step steps[]{
      {{{1, QStringLiteral("First")}}},                                      // no spare yet: copied
      {{{2, QStringLiteral("Second")}, {3, QStringLiteral("Second too")}}}, // the spare is held: copied
      {{{1, QStringLiteral("Third")}}, std::nullopt, true},                  // released: reused, brought up to date
      {{{4, QStringLiteral("Fourth")}}, std::nullopt, true},
      {{{1, QStringLiteral("Beside an added row")}}, QStringLiteral("added-node"), true},
      {{{5, QStringLiteral("After the add")}}, std::nullopt, true},
      {{{5, QStringLiteral("And again")}}, std::nullopt, true},
      {{{1, QStringLiteral("Once more")}}, std::nullopt, true},
      // Rows added and removed shift the places of the rows after them, in the version written
      // into and in the places kept for the next patch.
      {{{1, QStringLiteral("Beside a removal")}}, std::nullopt, true, QStringLiteral("added-node")},
      {{{3, QStringLiteral("After the removal")}}, QStringLiteral("added-2"), true},
      {{{2, QStringLiteral("Added while held")}}, QStringLiteral("added-3"), false},
      {{{4, QStringLiteral("Removed while held")}}, QStringLiteral("added-4"), false, QStringLiteral("added-2")},
      {{{1, QStringLiteral("Released again")}}, std::nullopt, true, QStringLiteral("added-3")},
      {{{5, QStringLiteral("And once more")}}, QStringLiteral("added-5"), true},
      {{{2, QStringLiteral("The last")}}, std::nullopt, true},
  };
  for (const Step& step : steps) {
    // A page that took the newest document lets the ones before it go.
    if (step.releaseHeld) held.erase(held.begin(), held.end() - 1);
    // Runs after the release, so the older lists are free when the patch looks for one to reuse.
    // In the third step three documents are held, two are let go, the write happens, and two are
    // held afterwards.
    write(step.texts, step.added, step.removed);
    // Checked before the new document joins, so this covers the document that the patch has just
    // replaced, the likeliest one to be written into by mistake.
    for (const Held& h : held) EXPECT_EQ(h.document.nodes, h.nodes) << "a held document changed";
    held.push_back(hold());
    EXPECT_EQ(held.back().nodes, store.loadMapDocument("m1").nodes);
  }
}

TEST_F(MapProvidersTest, ANamedDeletedBranchLeavesThePatchedDocumentWithoutItsRelations) {
  MapDocument before = documents.document("m1");
  // A relation from the branch to stay and one between two nodes outside it.
  const MapNode branch = before.nodes[1];
  // A root would take its whole sheet along and leave no node outside the branch to relate to.
  ASSERT_TRUE(branch.parentId.has_value());
  QString rootId;
  for (const MapSheet& sheet : before.sheets)
    if (sheet.id == branch.sheetId) rootId = sheet.rootNodeId;
  const QSet<QString> inBranch = subtreeIds(branch.id, before.nodes, rootId);
  QList<QString> outside;
  for (const MapNode& node : before.nodes)
    if (node.sheetId == branch.sheetId && !inBranch.contains(node.id)) outside.append(node.id);
  ASSERT_GE(outside.size(), 2);
  // The first relation has one end in the branch and must go with it; the second lies wholly
  // outside and must stay.
  for (const auto& [source, target] : {std::pair{branch.id, outside[0]}, std::pair{outside[0], outside[1]}}) {
    MapRelation relation;
    relation.id = source + QStringLiteral("-to-") + target;
    relation.mapId = "m1";
    relation.sheetId = branch.sheetId;
    relation.sourceId = source;
    relation.targetId = target;
    store::upsertStamped(db(), QList{relation.toRow()});
  }
  // Reads both relations into the cache before the hold. Without them in the cached document, the
  // patch would have nothing to drop and the test would prove little.
  before = documents.document("m1");
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  documents.holdChanges();
  const RemovedBranchRows removed = store.removeNode(branch.id, true);
  QSet<QString> ids;
  // The names come from the rows the store reports as removed, so they cover the whole branch and
  // not just its top node. No relation is named: the refresh has to find those from the node ids.
  for (const sql::SqlRow& row : removed.nodes) ids.insert(std::get<QString>(row.value(QStringLiteral("id"))));
  documents.refreshNodes("m1", ids);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().at(1).value<std::optional<QSet<QString>>>(), ids) << "patched, not dropped";
  const MapDocument loaded = store.loadMapDocument("m1");
  EXPECT_EQ(documents.document("m1"), loaded);
  for (const MapRelation& relation : documents.document("m1").relations)
    EXPECT_FALSE(ids.contains(relation.sourceId) || ids.contains(relation.targetId)) << relation.id.toStdString();
  EXPECT_TRUE(std::any_of(loaded.relations.begin(), loaded.relations.end(),
                          [&](const MapRelation& relation) { return relation.sourceId == outside[0]; }));
}

// Walks one provider through three states of the key: none, which gives an empty map; a wrong one,
// which throws; and the right one again. Each invalidate drops what was cached, which the notices
// counted here show.
TEST_F(MapProvidersTest, AClosedDatabaseReadsAsAnEmptyMapAndOtherFailuresReachTheCaller) {
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  documents.document("m1");
  // The key goes before the connection is invalidated, so the next read finds no way to open the
  // database again.
  keys.forget();
  instance.invalidate();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(documents.document("m1"), MapDocument::empty("m1"));

  keys.set(MasterKey(QByteArray(32, char(0xA0))));
  instance.invalidate();  // unlocked, with a key that is not this database's
  EXPECT_EQ(changed.count(), 2);
  EXPECT_ANY_THROW(documents.document("m1"));
  instance.invalidate();
  keys.set(MasterKey(TempDatabase::key()));
  // With the database open, an id that is not there is an error and not an empty map. The read
  // after it shows that neither the empty map nor the failures above stayed in the cache.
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
  // The key is still set here, unlike in the test of the closed database, so the list is read
  // again and has both maps.
  instance.invalidate();
  EXPECT_EQ(maps.maps().size(), 2);
}

TEST_F(MapProvidersTest, AContributionsOfANodeAreKeptUntilTheContributionsChange) {
  const QString node = QStringLiteral("m1-s0-b-first");
  db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) VALUES ('old', "
               "?, 'm1', 'extend', 'model', 1), ('new', ?, 'm1', 'research', 'model', 9)",
               {node, node});
  // Created after the rows were inserted by SQL, so its first read finds them.
  AiContributionsProvider contributions(store);
  QSignalSpy changed(&contributions, &AiContributionsProvider::changed);
  ASSERT_EQ(contributions.contributions("m1", node).size(), 2);
  // Newest first: the row added at 9 comes before the one added at 1, although it was inserted
  // after it.
  EXPECT_EQ(contributions.contributions("m1", node).first().id, "new");
  EXPECT_TRUE(contributions.hasContributions("m1", node));
  EXPECT_FALSE(contributions.hasContributions("m1", "m1-s0-a-root"));
  EXPECT_EQ(statementsOf([&] { contributions.hasContributions("m1", node); }), QStringList());

  const RemovedBranchRows removed = store.removeNode(node);
  // At least one, because removing a node may touch the contributions in more than one step.
  EXPECT_GE(changed.count(), 1);
  EXPECT_FALSE(contributions.hasContributions("m1", node));
  store.restoreRemovedBranch(removed);
  // The answer "none" was given a moment ago. This holds only if restoring the branch brings the
  // contributions back and also makes the provider forget that answer.
  EXPECT_TRUE(contributions.hasContributions("m1", node));
}

} // namespace
} // namespace corvane::test
