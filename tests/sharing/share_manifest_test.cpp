/*
 * Pins the JSON manifest of a ShareTransfer in both directions. One transfer that fills every
 * table is written, compared with a golden file and read back; short hand-written manifests then
 * show what the reader refuses, in which order, and what it replaces with defaults. Reading takes
 * two steps, parseOrderedJson for the text and ShareTransfer::fromJson for the meaning, and the
 * last test covers the first step alone. Key order matters throughout, because the golden
 * comparison is byte for byte.
 */
#include "share_test_support.h"

#include "app/log/ordered_json_reader.h"
#include "sharing/share_errors.h"
#include "sharing/share_transfer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::failureOf;

// The explicit UTC zone keeps the written times independent of the machine's own zone.
QDateTime utcMillis(qint64 millis) { return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()); }

// A branch transfer with rows in all nine tables: keys the schema does not know, reals, nulls,
// booleans as integers and times before 1970.
ShareTransfer everyTableTransfer() {
  // Any change to these values changes the written manifest, so the golden file has to be
  // regenerated along with it.
  ShareTransfer transfer;
  transfer.dbSchemaVersion = 14;
  transfer.exportedAt = utcMillis(1'767'225'600'123);
  transfer.senderParticipantId = QStringLiteral("6f1c2b7e-0000-4000-8000-000000000001");
  transfer.context = VersionVector::fromCounts({{"6f1c2b7e-0000-4000-8000-000000000001", 41}, {"peer-b", 7}});
  transfer.since = VersionVector::fromCounts({{"peer-b", 3}});
  transfer.scope = {QStringLiteral("map-1"), {"sheet-1", "sheet-2"}, {"n-branch"}, {"root-1", "n-mid"},
                    {"n-branch", "n-leaf"}, false};
  // Tables and row members are written in the order given here. Lists and objects inside a row,
  // such as tags_json, are held as text, because the reader refuses a cell that is itself a list
  // or an object. The number 1e-7 exercises exponent notation, and -315'619'200 seconds is the
  // start of 1960.
  transfer.tables = {
      {"maps", {{{"origin_id", "map-1"}, {"title", "Trip “north”"}, {"created_at", -86'400}, {"rev_author", "peer-b"},
                 {"rev_counter", 3}, {"future_column", "kept"}}}},
      {"sheets", {{{"origin_id", "sheet-1"}, {"map_id", "map-1"}, {"root_node_id", "root-1"}, {"position", 0}},
                  {{"origin_id", "sheet-2"}, {"map_id", "map-1"}, {"root_node_id", nullptr}, {"position", 1}}}},
      {"nodes", {{{"origin_id", "root-1"}, {"sheet_id", "sheet-1"}, {"parent_id", nullptr}, {"node_text", "Root"},
                  {"x", -12.5}, {"folded", 0}},
                 {{"origin_id", "n-mid"}, {"sheet_id", "sheet-1"}, {"parent_id", "root-1"}, {"node_text", "Mid"},
                  {"x", 1e-7}, {"folded", 1}},
                 {{"origin_id", "n-branch"}, {"sheet_id", "sheet-1"}, {"parent_id", "n-mid"}, {"link", "node:n-leaf"},
                  {"tags_json", "[\"a\"]"}, {"updated_at", -1}},
                 {{"origin_id", "n-leaf"}, {"sheet_id", "sheet-1"}, {"parent_id", "n-branch"},
                  {"summary_of_json", "[\"n-branch\"]"}, {"style_json", nullptr}}}},
      {"edges", {{{"origin_id", "e-1"}, {"source_id", "n-branch"}, {"target_id", "n-leaf"}, {"style_json", "{}"}}}},
      {"named_styles", {{{"origin_id", "s-1"}, {"name", "Warm"}, {"style_json", "{\"fill\":\"#fa0\"}"}}}},
      {"boundaries", {{{"origin_id", "b-1"}, {"node_ids_json", "[\"n-branch\",\"n-leaf\"]"}}}},
      {"ai_contributions", {{{"origin_id", "c-1"}, {"node_id", "n-leaf"}, {"kind", "extend"}, {"score", 0.75}}}},
      {"node_chat_messages", {{{"origin_id", "m-1"}, {"node_id", "n-leaf"}, {"role", "user"}, {"sent_at", -315'619'200}}}},
      {"map_chat_messages", {{{"origin_id", "m-2"}, {"role", "assistant"}, {"text", nullptr}}}},
  };
  // The first deletion time is one millisecond before 1970, and the second has a fraction of 999
  // milliseconds, so rounding to whole seconds would show in either.
  transfer.tombstones = {{"nodes", "n-gone", {"peer-b", 5}, utcMillis(-1)},
                         {"edges", "e-gone", {"6f1c2b7e-0000-4000-8000-000000000001", 40}, utcMillis(1'700'000'000'999)}};
  // This is the start of year 1 in UTC, far outside what 32-bit seconds can hold.
  transfer.tombstoneHorizon = utcMillis(-62'135'596'800'000);
  return transfer;
}

// The macro must expand to a string literal, since it is joined to the rest of the path at compile
// time.
QString goldenPath() { return QStringLiteral(CORVANE_SHARING_TEST_DATA "/manifest/every_table.json"); }

// CORVANE_REGENERATE_GOLDEN=1 rewrites the golden file from the transfer above.
TEST(ShareManifest, WritesTheGoldenManifestAndReadsItBackEqual) {
  // Indentation and the final newline are part of the comparison; without the newline the golden
  // file would not match.
  const std::string written = everyTableTransfer().toJson().dump(2) + "\n";
  // The check is for the variable being set, so a value of 0 rewrites the file too. The comparison
  // below then runs against the text just written and passes, so a regenerated file proves nothing
  // until its differences have been read.
  if (qEnvironmentVariableIsSet("CORVANE_REGENERATE_GOLDEN")) {
    // Declared inside the block so that its destructor flushes and closes the file before it is
    // opened again for reading.
    QFile out(goldenPath());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(written));
  }
  QFile golden(goldenPath());
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(written, golden.readAll().toStdString());

  // Reads back from compact text and not from the JSON object in memory, so number types and nulls
  // have to survive being printed and parsed.
  nlohmann::ordered_json compact = parseOrderedJson(everyTableTransfer().toJson().dump());
  EXPECT_EQ(ShareTransfer::fromJson(compact), everyTableTransfer());
}


// Gives "ok" when both steps succeed. The manifests passed in are well-formed JSON, so the
// refusals come from fromJson.
QString readFailure(const std::string& manifest) {
  return failureOf([&] {
    nlohmann::ordered_json json = parseOrderedJson(manifest);
    ShareTransfer::fromJson(json);
  });
}

// The reader stops at the first problem, so several manifests hold two and the expected text names
// the one checked earlier. Version comes before requires, requires before counts, and counts
// before tombstones: a manifest of format 2 with a broken requires list reports the format, and a
// wrong row count hides an unreadable tombstone.
TEST(ShareManifest, ReaderRefusesInItsFixedOrder) {
  // A bare member without outer braces, to be spliced in after a comma.
  const std::string twoNodes = R"("tables":{"nodes":[{"origin_id":"a"},{"origin_id":"b"}]})";
  // The schema must be an integer, so 1.0 counts as missing, but there is no lower bound and -4 is
  // accepted. Counts that are not integers are skipped, and a negative one is compared like any
  // other. A table that is null reads as empty. Unreadable dates in exportedAt and
  // tombstoneHorizon are tolerated, while a tombstone's deletedAt must be a number.
  const struct {
    std::string manifest;
    QString expected;
  } cases[] = {
      {R"({})", "ShareMalformed: no wire-contract version"},
      {R"({"schema":"1"})", "ShareMalformed: no wire-contract version"},
      {R"({"schema":1.0})", "ShareMalformed: no wire-contract version"},
      {R"({"schema":-4})", "ok"},
      {R"({"schema":2,"requires":[7]})", "ShareUnsupported: this file uses payload format 2; this build reads up to 1"},
      {R"({"schema":18446744073709551615})",
       "ShareUnsupported: this file uses payload format 18446744073709551615; this build reads up to 1"},
      {R"({"schema":1,"requires":["causality/v1","merge/v2"],"counts":{"nodes":1}})",
       "ShareUnsupported: this file needs merge/v2, which this version of the app does not implement"},
      {R"({"schema":1,"requires":["a","b"]})", "ShareUnsupported: this file needs a, b, which this version of the app does not implement"},
      {R"({"schema":1,"requires":[1]})", "ShareMalformed: the value of requires cannot be read"},
      {R"({"schema":1,"requires":"causality/v1"})", "ShareMalformed: the value of requires cannot be read"},
      {R"({"schema":1,"counts":{"nodes":3},)" + twoNodes + R"(,"tombstones":[{}]})",
       "ShareMalformed: the file says nodes has 3 rows but carries 2"},
      {R"({"schema":1,"counts":{"edges":1}})", "ShareMalformed: the file says edges has 1 rows but carries 0"},
      {R"({"schema":1,"counts":{"nodes":-2},)" + twoNodes + "}", "ShareMalformed: the file says nodes has -2 rows but carries 2"},
      {R"({"schema":1,"counts":{"nodes":"3","edges":1.5},)" + twoNodes + "}", "ok"},
      {R"({"schema":1,"counts":{"nodes":2},)" + twoNodes + "}", "ok"},
      {R"({"schema":1,"counts":[]})", "ShareMalformed: the value of counts cannot be read"},
      {R"({"schema":1,"tables":[]})", "ShareMalformed: the value of tables cannot be read"},
      {R"({"schema":1,"tables":{"nodes":{}}})", "ShareMalformed: the value of nodes cannot be read"},
      {R"({"schema":1,"tables":{"nodes":[1]}})", "ShareMalformed: the value of nodes cannot be read"},
      {R"({"schema":1,"tables":{"nodes":null,"edges":[]}})", "ok"},
      {R"({"schema":1,"tables":{"nodes":[{"style":{"a":1}}]}})", "ShareMalformed: the value of style cannot be read"},
      {R"({"schema":1,"tables":{"nodes":[{"tags":[]}]}})", "ShareMalformed: the value of tags cannot be read"},
      {R"({"schema":1,"app":[]})", "ShareMalformed: the value of app cannot be read"},
      {R"({"schema":1,"app":{"version":3}})", "ShareMalformed: the value of version cannot be read"},
      {R"({"schema":1,"app":{"dbSchemaVersion":"14"}})", "ShareMalformed: the value of dbSchemaVersion cannot be read"},
      {R"({"schema":1,"exportedAt":"yesterday","senderParticipantId":5})",
       "ShareMalformed: the value of senderParticipantId cannot be read"},
      {R"({"schema":1,"context":[]})", "ShareMalformed: the value of context cannot be read"},
      {R"({"schema":1,"context":null,"since":5})", "ShareMalformed: the value of since cannot be read"},
      {R"({"schema":1,"kind":5})", "ShareMalformed: the value of kind cannot be read"},
      {R"({"schema":1,"scope":"all"})", "ShareMalformed: the value of scope cannot be read"},
      {R"({"schema":1,"scope":{"sheetOriginIds":[1]}})", "ShareMalformed: the value of sheetOriginIds cannot be read"},
      {R"({"schema":1,"scope":{"ancestorOriginIds":{}}})", "ShareMalformed: the value of ancestorOriginIds cannot be read"},
      {R"({"schema":1,"scope":{"whole":"yes"}})", "ShareMalformed: the value of whole cannot be read"},
      {R"({"schema":1,"tombstones":{}})", "ShareMalformed: the value of tombstones cannot be read"},
      {R"({"schema":1,"tombstones":[5]})", "ShareMalformed: the value of tombstones cannot be read"},
      {R"({"schema":1,"tombstones":[{"table":"nodes","originId":"a","revAuthor":"p","deletedAt":1}]})",
       "ShareMalformed: the value of revCounter cannot be read"},
      {R"({"schema":1,"tombstones":[{"table":"nodes","originId":"a","revAuthor":"p","revCounter":1.5,"deletedAt":1}]})",
       "ShareMalformed: the value of revCounter cannot be read"},
      {R"({"schema":1,"tombstones":[{"table":"nodes","originId":"a","revAuthor":"p","revCounter":1,"deletedAt":"1"}]})",
       "ShareMalformed: the value of deletedAt cannot be read"},
      {R"({"schema":1,"tombstones":[{"table":7,"originId":"a","revAuthor":"p","revCounter":1,"deletedAt":1}]})",
       "ShareMalformed: the value of table cannot be read"},
      {R"({"schema":1,"tombstoneHorizon":"never"})", "ok"},
  };
  // The manifest itself serves as the name of a failing case.
  for (const auto& c : cases) EXPECT_EQ(readFailure(c.manifest), c.expected) << c.manifest;
}

TEST(ShareManifest, MissingMembersReadAsTheirDefaults) {
  // Just a positive integer survives in context: zero, a negative number, text and a fraction are
  // dropped without an error, which leaves a = 3.
  nlohmann::ordered_json json = parseOrderedJson(R"({"schema":1,"exportedAt":"soon","tombstoneHorizon":1.5,
      "context":{"a":3,"b":0,"c":-2,"d":"7","e":1.5},"since":null,"scope":{"sheetOriginIds":["s","s"]}})");
  const ShareTransfer transfer = ShareTransfer::fromJson(json);
  EXPECT_EQ(transfer.dbSchemaVersion, 0);
  EXPECT_EQ(transfer.appVersion, "");
  // Midnight in local time, as no zone is given. The unreadable horizon below has no such fallback
  // and is left empty.
  EXPECT_EQ(transfer.exportedAt, QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
  EXPECT_EQ(transfer.kind, "snapshot");
  EXPECT_EQ(transfer.context, VersionVector::fromCounts({{"a", 3}}));
  EXPECT_FALSE(transfer.since.has_value());
  EXPECT_FALSE(transfer.tombstoneHorizon.has_value());
  // The identifiers are kept in a set, so the repeated one collapses.
  EXPECT_EQ(transfer.scope.sheetOriginIds, std::set<QString>{"s"});
  EXPECT_FALSE(transfer.scope.whole);
  EXPECT_TRUE(transfer.tables.empty());
}


// A repeated key takes the last value but stays where it first stood: b, a, b gives b = 3 and then
// a = 2. The old value is replaced whole, so an object followed by a list leaves nothing of the
// object.
TEST(ShareManifest, ParsedKeysKeepTheirWrittenOrderAndARepeatedKeyItsFirstPlace) {
  struct Case {
    std::string text;
    std::string expected;  // compact dump
  };
  std::string wide = "{";
  std::string wideExpected = "{";
  // Counting down from k40 to k1 gives an order that sorting would destroy.
  for (int i = 40; i > 0; --i) {
    wide += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // k7 is expected to hold -7 in its first place. The input keeps its last comma because the
    // repeated key follows, while the expected text must end without one.
    wideExpected += "\"k" + std::to_string(i) + "\":" + std::to_string(i == 7 ? -7 : i) + (i > 1 ? "," : "");
  }
  wide += R"("k7":-7})";  // past the scanned size, so found through the key index
  wideExpected += "}";
  const std::vector<Case> cases{
      {R"({"z":1,"a":{"y":[{"q":1,"b":2}],"c":null},"m":"t"})", R"({"z":1,"a":{"y":[{"q":1,"b":2}],"c":null},"m":"t"})"},
      {R"({"b":1,"a":2,"b":3})", R"({"b":3,"a":2})"},
      {R"({"b":{"x":1},"b":[true]})", R"({"b":[true]})"},
      {R"([1.5,-2,18446744073709551615,"é"])", R"([1.5,-2,18446744073709551615,"é"])"},
      {wide, wideExpected},
  };
  for (const Case& c : cases) EXPECT_EQ(parseOrderedJson(c.text).dump(), c.expected) << c.text;
  // In order: an object left open, a missing colon, empty text, and a string with an escape JSON
  // does not have, since the raw literal keeps the backslash and the x as two characters.
  for (const std::string bad : {R"({"a":1)", R"({"a" 1})", "", R"(["\xff"])"})
    EXPECT_THROW(parseOrderedJson(bad), nlohmann::json::parse_error) << bad;
}

} // namespace
} // namespace corvane
