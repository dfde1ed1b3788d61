/*
 * Feeds JSON texts to readXmindJsonContent and checks the MapDocument it builds: sheets, topics,
 * notes, relations, ranges, summaries, boundaries, ids and sides. Most tests walk a table of small
 * inputs with the result expected for each spelling or odd value. As the reader replaces the
 * file's ids with new ones, nodes are looked up by their text. The last tests cover the depth
 * limits and content that must end in a FormatException.
 */
#include "interchange/xmind/xmind_json_content.h"

#include "content_reading.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace corvane {
namespace {

using test::nodeWithText;
// The same instant is handed to the reader, so a topic without a timestamp can be compared
// exactly.
const QDateTime importTime = test::xmindImportTime;

MapDocument readJson(const QByteArray& content, const QString& fileName = QStringLiteral("notes.xmind")) {
  return test::readContent(readXmindJsonContent, content, fileName);
}

QString errorOf(const QByteArray& content) { return test::contentError(readXmindJsonContent, content); }

TEST(XmindJsonContent, FindsTheSheetListInEveryForm) {
  // A sheet's title comes from its root topic, then from the sheet, then from its position. In the
  // string item case "skip" takes the first position, so the sheet after it, with both titles
  // blank, becomes "Sheet 2". An object whose sheets list is empty is itself read as a sheet if it
  // has a root topic.
  const struct {
    const char* name;
    QByteArray content;
    QStringList sheetTitles;
  } cases[] = {
      {"top-level list", R"j([{"rootTopic":{"title":"A"}},{"rootTopic":{"title":"B"}}])j", {"A", "B"}},
      {"empty sheets beside a root topic", R"j({"sheets":[],"rootTopic":{"title":"Self"}})j", {"Self"}},
      {"sheet wins over sheets", R"j({"sheet":[{"topic":{"title":"S1"}}],"sheets":[{"topic":{"title":"S2"}}]})j", {"S1"}},
      {"root when rootTopic is no object", R"j([{"rootTopic":"x","root":{"title":"R"}}])j", {"R"}},
      {"a string item still counts", R"j(["skip",{"rootTopic":{"title":" "},"title":""}])j", {"Sheet 2"}},
      {"sheet title when the root has none", R"j([{"rootTopic":{},"title":"  My\n  sheet "}])j", {"My sheet"}},
      {"root title simplified", R"j([{"rootTopic":{"title":"Line\nbreak"}}])j", {"Line break"}},
      {"no sheets", R"j({"sheets":[]})j", {}},
      {"a number", "42", {}},
  };
  for (const auto& c : cases) {
    const MapDocument document = readJson(c.content);
    QStringList titles;
    for (const MapSheet& sheet : document.sheets) titles.append(sheet.title);
    EXPECT_EQ(titles, c.sheetTitles) << c.name;
  }
}

TEST(XmindJsonContent, SkippedSheetsCountForOrderAndTheFileNameTitlesAnEmptyWorkbook) {
  const MapDocument skipped = readJson(R"j([{"title":"no root"},{"rootTopic":{"title":"Second"}}])j");
  ASSERT_EQ(skipped.sheets.size(), 1);
  // The sheet without a root is dropped but keeps its place in the count, so the second one has
  // order 1, not 0.
  EXPECT_EQ(skipped.sheets[0].displayOrder, 1);
  EXPECT_EQ(skipped.title, "Second");
  EXPECT_EQ(skipped.sourceFormat, SourceFormat::xmind);

  const MapDocument empty = readJson("[]", QStringLiteral("plan.final.xmind"));
  EXPECT_TRUE(empty.nodes.isEmpty());
  EXPECT_EQ(empty.title, "plan");
}

TEST(XmindJsonContent, ReadsEveryKeyVariantOfATopic) {
  // Each topic spells its keys differently. A wrong type makes the reader try the next key: D's
  // numeric href gives way to link, and C's image string to imageRef. D's image is an object
  // without a source, and that is enough to keep its imageRef from being used.
  const MapDocument document = readJson(R"j([{"rootTopic":{"id":"r","title":"Root","children":{"attached":[
    {"title":" A ","styleId":"s1","href":"https://example.org/a","timestamp":1600000000000,
     "image":{"src":"xap:attachments/a.png"},"markers":["Star-Red",{"markerId":"flag-red"},{"marker-id":"flag-blue"},"nope"],
     "labels":[" one ",{"text":"two"},{"title":"three"},{"label":"four"},"  ",7]},
    {"title":"B","style-id":"s2","link":"xmind:#abc","timestamp":"1600000000001","image":{"source":"xap:"}},
    {"title":"C","xlink:href":"javascript:alert(1)","imageRef":"xap:pic.png","image":"not an object"},
    {"title":"D","href":5,"link":"mailto:me@example.org","image":{"width":3},"imageRef":"ignored.png"}
  ]}}}])j");
  const MapNode& a = nodeWithText(document, "A");
  EXPECT_EQ(a.localisedStyleRef, "s1");
  EXPECT_EQ(a.link, "https://example.org/a");
  EXPECT_EQ(a.createdAt, QDateTime::fromMSecsSinceEpoch(1600000000000));
  EXPECT_EQ(a.imageRef, "attachments/a.png");
  // Marker ids match in any case, as plain strings or under either object key. The unknown "nope"
  // is dropped, and equal icons are not merged, so flag appears twice.
  EXPECT_EQ(a.icons, QStringList({"star", "flag", "flag"}));
  // The blank label and the number 7 are left out.
  EXPECT_EQ(a.tags, QStringList({"one", "two", "three", "four"}));

  const MapNode& b = nodeWithText(document, "B");
  EXPECT_EQ(b.localisedStyleRef, "s2");
  // A link inside the workbook is dropped, not kept as text.
  EXPECT_EQ(b.link, std::nullopt);
  EXPECT_EQ(b.modifiedAt, QDateTime::fromMSecsSinceEpoch(1600000000001));
  // Nothing is left of "xap:" once the prefix is removed, so there is no image.
  EXPECT_EQ(b.imageRef, std::nullopt);

  const MapNode& c = nodeWithText(document, "C");
  EXPECT_EQ(c.link, std::nullopt);  // only web and mail links survive
  EXPECT_EQ(c.imageRef, "pic.png");
  EXPECT_EQ(c.createdAt, importTime);

  const MapNode& d = nodeWithText(document, "D");
  EXPECT_EQ(d.link, "mailto:me@example.org");
  EXPECT_EQ(d.imageRef, std::nullopt);
  EXPECT_EQ(d.style, NodeStyle{});
  EXPECT_EQ(d.edgeStyle, std::nullopt);
}

TEST(XmindJsonContent, NotesTakeTheFirstNonBlankPartAndPlainTextIsEscaped) {
  // The parts are tried in turn and a blank one is passed over. Plain and markdown text is escaped
  // and its line breaks become <br>, while a string note and the html part are taken as they are.
  // Blankness is judged on the trimmed text, but the text itself keeps its spaces, as " own "
  // shows.
  const struct {
    const char* name;
    QByteArray notes;
    std::optional<QString> expected;
  } cases[] = {
      {"string as it is", R"j("<p>kept</p>")j", "<p>kept</p>"},
      {"plain escaped, breaks kept", R"j({"plain":{"content":"a < b & c\nd"}})j", "a &lt; b &amp; c<br>d"},
      {"blank plain gives html", R"j({"plain":{"content":"  "},"html":{"content":"<p>x</p>"}})j", "<p>x</p>"},
      {"markdown escaped", R"j({"markdown":{"text":"**b** <i>"}})j", "**b** &lt;i&gt;"},
      {"all blank gives own text", R"j({"plain":{"content":" "},"text":" own "})j", " own "},
      {"nothing usable", R"j({"plain":{"content":""}})j", std::nullopt},
      {"a number", "3", std::nullopt},
  };
  for (const auto& c : cases) {
    // The notes are pasted in as raw JSON, so each case must be a complete JSON value.
    const MapDocument document = readJson("[{\"rootTopic\":{\"title\":\"R\",\"notes\":" + c.notes + "}}]");
    EXPECT_EQ(document.nodes.at(0).noteHtml, c.expected) << c.name;
  }
}

TEST(XmindJsonContent, RelationsReadEveryEndSpellingAndBothLists) {
  const MapDocument document = readJson(R"j([{"rootTopic":{"id":"r","title":"R","children":{"attached":[
      {"id":"a","title":"A"},{"id":"b","title":"B"}]}},
    "relationships":[{"id":"x","sourceId":"a","targetId":"b","title":" first "},
                     {"end1":5,"end1Id":"b","end2":"a","label":"second"},
                     {"end1":"a"}, "junk"],
    "associations":[{"source":"r","target":"later","title":""}]}])j");
  // Five items give three relations: the one with a single end and the string "junk" are dropped.
  // In the second, end1 is a number, so end1Id is used instead. The associations follow the
  // relationships.
  ASSERT_EQ(document.relations.size(), 3);
  const QString a = nodeWithText(document, "A").id;
  const QString b = nodeWithText(document, "B").id;
  const QString r = nodeWithText(document, "R").id;
  EXPECT_EQ(document.relations[0].sourceId, a);
  EXPECT_EQ(document.relations[0].targetId, b);
  EXPECT_EQ(document.relations[0].label, "first");
  EXPECT_EQ(document.relations[0].style, RelationStyle{});
  EXPECT_EQ(document.relations[1].sourceId, b);
  EXPECT_EQ(document.relations[1].label, "second");
  EXPECT_EQ(document.relations[2].sourceId, r);
  EXPECT_FALSE(QUuid::fromString(document.relations[2].targetId).isNull());  // an unseen end gets a new id
  // An empty title counts as no label.
  EXPECT_EQ(document.relations[2].label, std::nullopt);
}

TEST(XmindJsonContent, RangesInEveryForm) {
  // Three attached topics a, b, c; the summary topic s targets itself through "topicId".
  const struct {
    // Ranges are inclusive indexes into the attached topics, cut to those that exist: "(2,5)" over
    // three topics gives C alone. A text whose last is below its first is empty, whereas the list
    // [2,1] still yields its first. Fractional numbers are truncated, so [0.9,1.2] becomes 0 to 1
    // and gives A and B; rounding would give B alone. The text "1.5" is no index at all.
    const char* name;
    QByteArray range;
    QStringList members;  // texts of the member nodes
  } cases[] = {
      {"text", R"j("(0,1)")j", {"A", "B"}},
      {"text past the end", R"j("(2,5)")j", {"C"}},
      {"text last below first", R"j("(2,1)")j", {}},
      {"text without a pair", R"j("( 0,1)")j", {}},
      {"text with the largest 64-bit number", R"j("(0,9223372036854775807)")j", {"A", "B", "C"}},
      {"list last below first names first", R"j([2,1])j", {"C"}},
      {"list with one item", R"j([1])j", {}},
      {"list of strings", R"j([" 0","1"])j", {"A", "B"}},
      {"list with a fraction text", R"j(["0","1.5"])j", {}},
      {"list with a fraction", R"j([0.9,1.2])j", {"A", "B"}},
      {"negative first", R"j([-4,0])j", {"A"}},
      {"object", R"j({"start":1,"end":2})j", {"B", "C"}},
      {"object without end", R"j({"start":1})j", {}},
      {"a number", "1", {}},
  };
  for (const auto& c : cases) {
    const MapDocument document = readJson(R"j([{"rootTopic":{"title":"R","children":{
        "attached":[{"id":"a","title":"A"},{"id":"b","title":"B"},{"id":"c","title":"C"}],
        "summary":[{"id":"s","title":"S"}]},
      "summaries":[{"topicId":"s","range":)j" + c.range + "}]}}]");
    QStringList expected;
    // The ids differ on every read, so the expected ones must be taken from this very document.
    for (const QString& text : c.members) expected.append(nodeWithText(document, text).id);
    const MapNode& summary = nodeWithText(document, "S");
    // A topic listed under summary keeps that type even when its range gives no members.
    EXPECT_EQ(summary.nodeType, NodeType::summary) << c.name;
    EXPECT_EQ(summary.summaryOf, expected) << c.name;
  }
}

TEST(XmindJsonContent, SummariesAndBoundaries) {
  const MapDocument document = readJson(R"j([{"rootTopic":{"title":"R","children":{
      "detached":[{"id":"d","title":"D"}],
      "attached":[{"id":"a","title":"A"},{"id":"b","title":"B"}],
      "summary":[{"id":"s","title":"S"}]},
    "summaries":[{"topic-id":"a","range":"(1,1)"},{"topicId":"never","range":"(0,1)"},{"range":"(0,1)"}],
    "boundaries":[{"id":"bd","range":"(0,1)","title":" Group "},{"range":"none"},"junk"]}}])j");
  const MapNode& a = nodeWithText(document, "A");
  // A summaries entry turns the topic it names into a summary, even an attached one: "(1,1)" makes
  // A the summary of B.
  EXPECT_EQ(a.nodeType, NodeType::summary);
  EXPECT_EQ(a.summaryOf, QStringList{nodeWithText(document, "B").id});
  EXPECT_EQ(nodeWithText(document, "D").nodeType, NodeType::normal);
  // An entry that names an unknown topic or none is ignored; it is not handed to the next summary
  // topic.
  EXPECT_TRUE(nodeWithText(document, "S").summaryOf.isEmpty());
  // Attached before detached before summary, whatever the order of the keys.
  QStringList order;
  for (const MapNode& node : document.nodes) order.append(node.text);
  EXPECT_EQ(order, QStringList({"R", "A", "B", "D", "S"}));

  // The string "junk" is dropped, but a boundary whose range cannot be read is kept without
  // members.
  ASSERT_EQ(document.boundaries.size(), 2);
  EXPECT_EQ(document.boundaries[0].nodeIds, QStringList({a.id, nodeWithText(document, "B").id}));
  EXPECT_EQ(document.boundaries[0].title, "Group");
  EXPECT_TRUE(document.boundaries[1].nodeIds.isEmpty());
  EXPECT_EQ(document.boundaries[1].title, std::nullopt);
  EXPECT_NE(document.boundaries[0].id, document.boundaries[1].id);
}

TEST(XmindJsonContent, IdsAreNewAndRepeatedIdsGiveSeparateRecords) {
  const MapDocument document = readJson(R"j([
    {"id":"sh","rootTopic":{"id":"t","title":"One","children":{"attached":[{"id":"t","title":"Two"},{"id":7,"title":"Num"}]}},
     "relationships":[{"id":"rel","end1":"t","end2":"t"},{"id":"rel","end1":"t","end2":"t"}]},
    {"id":"sh","rootTopic":{"id":"t2","title":"Other"}}])j");
  ASSERT_EQ(document.nodes.size(), 4);
  QSet<QString> ids;
  for (const MapNode& node : document.nodes) {
    EXPECT_FALSE(QUuid::fromString(node.id).isNull()) << node.id.toStdString();
    ids.insert(node.id);
  }
  // One and Two share the id "t" in the file and still become separate nodes.
  EXPECT_EQ(ids.size(), 4);
  EXPECT_EQ(document.relations[0].sourceId, nodeWithText(document, "One").id);  // references resolve to the first
  EXPECT_NE(document.relations[0].id, document.relations[1].id);
  EXPECT_NE(document.sheets[0].id, document.sheets[1].id);
  EXPECT_EQ(document.sheets[0].rootNodeId, nodeWithText(document, "One").id);
  // The same text read twice gives different ids, so they are not derived from those in the file.
  EXPECT_NE(readJson(R"j([{"rootTopic":{"id":"t"}}])j").nodes[0].id, readJson(R"j([{"rootTopic":{"id":"t"}}])j").nodes[0].id);
}

TEST(XmindJsonContent, RootChildrenAreSpreadOverBothSides) {
  const MapDocument document = readJson(R"j([{"rootTopic":{"title":"R","children":{"attached":[
      {"title":"1"},{"title":"2"},{"title":"3"},{"title":"4"},{"title":"5","children":{"attached":[{"title":"5a"},{"title":"5b"}]}}]}}},
    {"rootTopic":{"title":"Q","children":{"attached":[{"title":"only"}]}}}])j");
  QList<PositionSide> sides;
  for (const char* text : {"1", "2", "3", "4", "5", "5a", "5b", "only"}) sides.append(nodeWithText(document, text).positionSide);
  using enum PositionSide;
  // The first half of the root's children, rounded up, goes to one side: three of five here, and
  // an only child too. The split is for the root's own children; 5a and 5b are both bottomOrRight
  // although their parent is topOrLeft.
  EXPECT_EQ(sides, QList<PositionSide>({bottomOrRight, bottomOrRight, bottomOrRight, topOrLeft, topOrLeft,
                                         bottomOrRight, bottomOrRight, bottomOrRight}));
}

// Counts the topics in the chain, the leaf included: 1 gives the leaf as the root, and 2 gives a
// root with the leaf as its one child. Both loops start at 1 so that the closing brackets match
// the opening ones.
QByteArray nestedTopics(int levels) {
  QByteArray content = "[{\"rootTopic\":";
  for (int i = 1; i < levels; ++i) content += "{\"title\":\"t\",\"children\":{\"attached\":[";
  content += "{\"title\":\"leaf\"}";
  for (int i = 1; i < levels; ++i) content += "]}}";
  return content + "}]";
}

TEST(XmindJsonContent, ReadsTopicsFiveHundredTwelveLevelsDeepAndNoDeeper) {
  // The root is not counted as a level, so 513 topics are the root and 512 levels below it. A
  // topic nests the JSON three deep, which for 514 topics comes to about 1,540 levels, below the
  // parser's own limit of 2048; the topic limit is therefore the one that answers.
  EXPECT_EQ(readJson(nestedTopics(513)).nodes.size(), 513);
  EXPECT_TRUE(errorOf(nestedTopics(514)).contains("more than 512 levels"));
}

TEST(XmindJsonContent, HostileContentIsAFormatError) {
  // A parser that recursed once per bracket could exhaust the stack here, so the nesting must be
  // refused by count, even inside notes.
  const QByteArray deepNotes = "[{\"rootTopic\":{\"notes\":" + QByteArray(1'000'000, '[') + QByteArray(1'000'000, ']') + "}}]";
  // The number limits hold under keys that mean nothing to the reader, such as "x".
  // 18446744073709551615 fits an unsigned 64-bit integer but not a signed one. The timestamp
  // 8640000000000001 does fit, so it is refused for its date instead. In the UTF-8 case \xC3
  // announces a second byte that \x28 cannot be.
  const struct {
    const char* name;
    QByteArray content;
    const char* expected;
  } cases[] = {
      {"array nested a million deep in notes", deepNotes, "more than 2048 levels"},
      {"integer past 64 bits anywhere", R"j([{"rootTopic":{"x":123456789012345678901234}}])j", "does not fit in 64 bits"},
      {"unsigned past the signed range", R"j([{"rootTopic":{"timestamp":18446744073709551615}}])j", "does not fit in 64 bits"},
      {"timestamp text past 64 bits", R"j([{"rootTopic":{"timestamp":"99999999999999999999"}}])j", "does not fit in 64 bits"},
      {"range text past 64 bits", R"j([{"rootTopic":{"boundaries":[{"range":"(0,99999999999999999999)"}]}}])j", "does not fit in 64 bits"},
      {"huge fraction in a range", R"j([{"rootTopic":{"boundaries":[{"range":[0,1e300]}]}}])j", "does not fit in 64 bits"},
      {"timestamp out of the date range", R"j([{"rootTopic":{"timestamp":8640000000000001}}])j", "range of dates"},
      {"bad UTF-8", "[{\"rootTopic\":{\"title\":\"\xC3\x28\"}}]", "UTF-8"},
      {"not JSON", "[{\"rootTopic\":", "parse error"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(errorOf(c.content).contains(QLatin1String(c.expected))) << c.name << ": " << errorOf(c.content).toStdString();
  }
}

} // namespace
} // namespace corvane
