/*
 * Checks how writeAttributes merges an edited attribute list with the list stored by then, which
 * others may have changed since the edit began. Each case puts a list straight into the node's
 * row, runs the command and compares the resulting list, including its order. The map's revision
 * counter must move by one each time.
 */
#include "map_store_fixture.h"

#include "model/map_document_rows.h"

namespace corvane::test {
namespace {

class AttributeWritesTest : public MapStoreFixture {
 protected:
  void SetUp() override { store.insertMapDocument(threeSheetDocument()); }
  NodeAttributeList stored() {
    return decodeNodeAttributes(std::get<QString>(value("SELECT attributes_json FROM nodes WHERE id = ?", {kNode})));
  }
  // Writes past the store, so the map's counter stays put and the step measured later belongs to
  // writeAttributes alone. The whole list is replaced, so no case sees what an earlier one left.
  void storeList(const NodeAttributeList& list) {
    db().execute("UPDATE nodes SET attributes_json = ? WHERE id = ?", {jsonText(attributeListJson(list)), kNode});
  }
  static inline const QString kNode = QStringLiteral("m1-s0-b-first");
};

TEST_F(AttributeWritesTest, AnEditChangesOnlyItsOwnReservedKeysAndKeepsThoseWrittenMeanwhile) {
  struct Case {
    const char* name;
    NodeAttributeList storedNow;  // the row when the command writes, after others wrote to it
    NodeAttributeList edited;
    // When false, the edited list is ignored: the second case passes an empty one and "owner"
    // still survives.
    bool visibleChanged;
    // A value sets the key, nullopt removes it. In the third case "cvx.role" goes although the
    // edited list still carries it.
    ReservedAttributeChanges reserved;
    NodeAttributeList expected;
  };
  const Case cases[] = {
      {"a visible edit keeps a reserved key written meanwhile",
       {{"owner", "ana"}, {"cvx.role", "x"}, {"cvx.analysisKey", "k1"}},
       {{"owner", "bo"}, {"cvx.role", "x"}},
       true,
       {},
       {{"owner", "bo"}, {"cvx.role", "x"}, {"cvx.analysisKey", "k1"}}},
      {"a reserved change applies at the key's first place, repeats dropped",
       {{"cvx.role", "x"}, {"owner", "ana"}, {"cvx.role", "y"}},
       {},
       false,
       {{"cvx.role", QStringLiteral("z")}},
       {{"cvx.role", "z"}, {"owner", "ana"}}},
      {"a removed reserved key goes, a new one is appended",
       {{"owner", "ana"}, {"cvx.role", "x"}},
       {{"owner", "ana"}, {"cvx.role", "x"}, {"size", "3"}},
       true,
       {{"cvx.role", std::nullopt}, {"cvx.analysisStale", QStringLiteral("true")}},
       {{"owner", "ana"}, {"size", "3"}, {"cvx.analysisStale", "true"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeList(c.storedNow);
    const qint64 counter = counterOf("m1");
    store.writeAttributes(kNode, c.edited, c.visibleChanged, c.reserved);
    EXPECT_EQ(stored(), c.expected);
    EXPECT_EQ(counterOf("m1"), counter + 1);
  }
  // An id without a row is passed over: no exception, and no node is created for it.
  store.writeAttributes("gone", {{"a", "b"}}, true, {});
  EXPECT_EQ(count("nodes", "id = 'gone'"), 0);
}

} // namespace
} // namespace corvane::test
