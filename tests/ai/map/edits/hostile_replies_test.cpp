// Replies built to break a reader: each reading must return a list or none without crashing,
// and its log lines must hold counts and error kinds, never a piece of the reply.
#include "ai/map/edits/map_edit_limits.h"
#include "ai/map/edits/map_edit_readings.h"
#include "ai/map/edits/map_edits_block.h"
#include "support/captured_log.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {

const char kBuildLogLevel[] = "debug";

namespace {

using Reading = std::function<std::optional<MapEdits>(const QString&)>;

const std::vector<std::pair<const char*, Reading>>& readings() {
  // Built once, at the first call. A reading added here is run against the hostile replies and the
  // length limit without further changes.
  static const std::vector<std::pair<const char*, Reading>> all{
      {"default", readMapEdits},         {"plain", readMapEditsPlain},       {"bareKeys", readMapEditsWithBareKeys},
      {"repaired", readMapEditsRepaired}, {"stripped", readMapEditsStripped},
  };
  return all;
}

// Appears in every hostile reply where an error message would quote it.
const QString kMarker = QStringLiteral("QUOTEDREPLY");

QString repeated(const QString& piece, int times) { return piece.repeated(times); }

// Opens two levels per step and closes none: nested(2) gives [{"a":[{"a":QUOTEDREPLY. The caller
// adds the closing brackets, and the bare marker is not valid JSON even then.
QString nested(int depth) { return repeated(QStringLiteral("[{\"a\":"), depth) + kMarker; }

struct Hostile {
  const char* name;
  QString reply;
};

std::vector<Hostile> hostileReplies() {
  const QString edit = QStringLiteral(R"({"action": "addChild", "parentId": "r", "text": "x"})");
  QString withNul = QStringLiteral(R"({"mapEdits": [{"action": "addChild", "parentId": "r", "text": "a)");
  withNul += QChar(0);
  withNul += QChar(0xD800);
  withNul += QStringLiteral(R"(b"}, {"action": "\ud800QUOTEDREPLY", "nodeId": "n"}, {"action": "renameNode", "nodeId": "n)");
  withNul += QChar(0xDFFF);
  withNul += QStringLiteral(R"(", "text": "\udc00"}]})");
  withNul += QChar(0);
  // Depth, length, repetition and missing ends are each pushed far enough to overflow the stack of
  // a reader that recurses per level, or to stall one that rescans the rest at each opening.
  // DeepButDecodable is the exception: its 60 arrays sit inside an object, an array and an
  // element, 63 levels in all, so it still decodes.
  return {
      {"DeepBlock", QStringLiteral(R"({"mapEdits": )") + repeated(QStringLiteral("["), 100'000) + kMarker +
                        repeated(QStringLiteral("]"), 100'000) + QStringLiteral("}")},
      {"DeepActionValue", QStringLiteral(R"({"mapEdits": [{"action": )") + nested(100'000) +
                              repeated(QStringLiteral("}]"), 100'000) + QStringLiteral(R"(, "nodeId": "n"}]})")},
      {"DeepButDecodable", QStringLiteral(R"({"mapEdits": [{"action": )") + repeated(QStringLiteral("["), 60) + QStringLiteral("\"QUOTEDREPLY\"") +
                               repeated(QStringLiteral("]"), 60) + QStringLiteral(R"(, "nodeId": "n"}, )") + edit + QStringLiteral("]}")},
      {"FiveMegabytes", QStringLiteral(R"(```json {"mapEdits": [)") + repeated(edit + QStringLiteral(", {\"action\": \"QUOTEDREPLY\"}, "), 50'000)},
      {"ManyEditsKeys", QStringLiteral("{") + repeated(QStringLiteral(R"("mapEdits": {"QUOTEDREPLY": 1}, )"), 200'000) + QStringLiteral("}")},
      {"ManyOpenEditsObjects", repeated(QStringLiteral(R"({"mapEdits": ["QUOTEDREPLY", )"), 200'000)},
      {"UnclosedString", QStringLiteral(R"({"mapEdits": [)") + edit + QStringLiteral(R"(, {"action": "addChild", "parentId": "r", "text": "QUOTEDREPLY)") +
                             repeated(QStringLiteral("{[\\\""), 100'000)},
      {"ManyBrokenElements", QStringLiteral(R"({"mapEdits": [)") + repeated(QStringLiteral(R"({"action": "QUOTEDREPLY"}, {"nodeId": 1}, )"), 30'000) + QStringLiteral("]}")},
      {"NulAndSurrogates", withNul},
  };
}

// The captured log keeps growing over the whole run, so a test notes its size first and then looks
// only at what came after.
QString logSince(qsizetype start) { return test::capturedLog().mid(start); }

TEST(HostileReplies, GiveAListOrNoneAndLogNoPieceOfTheReply) {
  for (const Hostile& hostile : hostileReplies()) {
    for (const auto& [name, read] : readings()) {
      SCOPED_TRACE(std::string(hostile.name) + " / " + name);
      const qsizetype start = test::capturedLog().size();
      const auto edits = read(hostile.reply);
      // No list is a valid answer here. Where there is one, writing the edits out puts their
      // strings to use, so damage that slipped through into a kept edit has a chance to show.
      if (edits)
        for (const MapEdit& edit : *edits) EXPECT_FALSE(edit.toJson().dump().empty());
      const QString log = logSince(start);
      EXPECT_FALSE(log.contains(kMarker));
      // Takes everything from err= to the end of the line. The marker check alone would miss a
      // message that quotes some other part of the reply, so each such field must also say that
      // its message was withheld.
      static const QRegularExpression errField(QStringLiteral(" err=[^\\n]*"));
      for (auto match = errField.globalMatch(log); match.hasNext();)
        EXPECT_TRUE(match.next().captured(0).contains(QStringLiteral("<message withheld"))) << log.toStdString().substr(0, 400);
    }
  }
}

// Checks the readings do keep what a hostile reply holds beside its damage.
TEST(HostileReplies, KeepTheEditsBesideTheDamage) {
  const auto replies = hostileReplies();
  const auto named = [&](const char* name) {
    // The name has to match an entry exactly, as the iterator found is dereferenced at once.
    return std::find_if(replies.begin(), replies.end(), [&](const Hostile& h) { return std::string(h.name) == name; })->reply;
  };
  const auto deep = readMapEdits(named("DeepButDecodable"));
  ASSERT_TRUE(deep.has_value());
  // The element whose action is a stack of arrays is dropped, and the sound addChild after it
  // stays.
  EXPECT_EQ(deep->size(), 1);
  const auto five = readMapEditsPlain(named("FiveMegabytes"));
  ASSERT_TRUE(five.has_value());
  // One repeat is 81 characters and holds one good edit, so the 1,000,000 characters that are read
  // contain about 12,300 of them, although the list is never closed.
  EXPECT_GT(five->size(), 10'000);
  const auto unclosed = readMapEditsPlain(named("UnclosedString"));
  ASSERT_TRUE(unclosed.has_value());
  // The quotes in the tail are escaped, so the open string swallows all that follows and only the
  // edit before it is complete.
  EXPECT_EQ(unclosed->size(), 1);
}

TEST(HostileReplies, AnUnknownActionIsDroppedAndCounted) {
  const qsizetype start = test::capturedLog().size();
  const auto edits = readMapEditsPlain(QStringLiteral(
      R"({"mapEdits": [{"action": "moveNode", "nodeId": "n"}, {"action": "deleteNode", "nodeId": "n"}, 7]})"));
  ASSERT_TRUE(edits.has_value());
  EXPECT_EQ(edits->size(), 1);
  const QString log = logSince(start);
  // Of three elements, moveNode is not a known action and 7 is not an object, which leaves
  // deleteNode.
  EXPECT_TRUE(log.contains(QStringLiteral("[edits] some proposed edits were not valid dropped=2 of=3"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("[edits] skipped an edit that did not parse err=Format"))) << log.toStdString();
}

// Decoding stops at 64 levels of arrays and objects: a block one level deeper does not decode.
TEST(DecodeDepth, EndsAtSixtyFourLevels) {
  // The outer object, the list and the element take three levels, so 61 extra arrays make 64 and
  // 62 make 65. They hang on a key that deleteNode does not need, so depth alone decides the
  // result.
  const auto block = [](int extraLevels) {
    return (QStringLiteral(R"({"mapEdits": [{"action": "deleteNode", "nodeId": "n", "x": )") + QStringLiteral("[").repeated(extraLevels) +
            QStringLiteral("]").repeated(extraLevels) + QStringLiteral("}]}"))
        .toStdString();
  };
  EXPECT_TRUE(decodeMapEditsBlock(block(61)).has_value());
  const qsizetype start = test::capturedLog().size();
  EXPECT_FALSE(decodeMapEditsBlock(block(62)).has_value());
  EXPECT_TRUE(logSince(start).contains(QStringLiteral("[edits] block did not decode block=")));
}

// A list of thousands of broken elements logs a few of them and the number of the rest.
TEST(HostileReplies, ElementLinesStopAfterAFew) {
  const QString list = QStringLiteral(R"({"mapEdits": [)") + QStringLiteral(R"({"action": "moveNode"}, {"action": "setTags", "nodeId": "n"}, )").repeated(5'000);
  const qsizetype start = test::capturedLog().size();
  // With no element left the reading gives no list at all, rather than an empty one.
  EXPECT_FALSE(readMapEditsPlain(list).has_value());
  const QString log = logSince(start);
  // The list has 2 * 5,000 = 10,000 broken elements. Eight may have a line of their own, in either
  // wording, and the remaining 9,992 appear as one count.
  EXPECT_LE(log.count(QStringLiteral("[edits] dropped an unrepairable element")) + log.count(QStringLiteral("still invalid")), 8);
  EXPECT_TRUE(log.contains(QStringLiteral("[edits] further element lines were left out count=9992"))) << log.toStdString();
}

TEST(ReplyLimit, ReadsTheStartOfALongerReplyWithOneWarning) {
  const QString start = QStringLiteral(
      R"({"mapEdits": [{"action": "addChild", "parentId": "r", "text": "a"}, {"action": "deleteNode", "nodeId": "n"}, {"action": "appendNote", "nodeId": "n", "text": ")");
  // The 4 stands for the closing quote and brackets, which brings the length to exactly 1,200,000.
  // The whole reply is valid JSON with three edits, but the limit falls among the x's of the
  // third, so finding two shows that the rest was not read.
  QString reply = start + QString(1'200'000 - start.size() - 4, u'x') + QStringLiteral("\"}]}");
  ASSERT_EQ(reply.size(), 1'200'000);
  for (const auto& [name, read] : readings()) {
    SCOPED_TRACE(name);
    // Taken anew for each reading, so that one reading's warning is not counted for the next.
    const qsizetype logStart = test::capturedLog().size();
    const auto edits = read(reply);
    ASSERT_TRUE(edits.has_value());
    ASSERT_EQ(edits->size(), 2);
    EXPECT_EQ(edits->at(1).action, MapEditAction::deleteNode);
    const QString log = logSince(logStart);
    EXPECT_EQ(log.count(QStringLiteral("[edits] reply is over the limit; its start was read reply=1200000c limit=1000000")), 1)
        << log.toStdString();
    // The count above covers the exact wording; this one makes sure no differently worded line
    // repeats the warning.
    EXPECT_EQ(log.count(QStringLiteral("over the limit")), 1);
  }
  // A reply of exactly the limit is read whole and without the warning.
  const qsizetype logStart = test::capturedLog().size();
  // This cut also ends inside the third edit's text, so a result is still due from the two edits
  // before it.
  EXPECT_TRUE(readMapEditsPlain(reply.left(kMapEditReplyLimit)).has_value());
  EXPECT_FALSE(logSince(logStart).contains(QStringLiteral("over the limit")));
}

} // namespace
} // namespace corvane
