/*
 * Feeds literal workbook XML to the content reader and checks the map document that comes back, or
 * the text of the error. Input that should load goes through readXml, and input that should be
 * refused goes through errorOf, whose message is then searched. One large workbook covers how
 * elements turn into sheets, nodes, summaries, boundaries and relations, with incomplete elements
 * beside plain ones. The smaller tests cover repeated ids, deep nesting and refused content.
 */
#include "interchange/xmind/xmind_xml_content.h"

#include "content_reading.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace corvane {
namespace {

using test::nodeWithText;
const QDateTime importTime = test::xmindImportTime;

MapDocument readXml(const QByteArray& content, const QString& fileName = QStringLiteral("notes.xmind")) {
  return test::readContent(readXmindXmlContent, content, fileName);
}

QString errorOf(const QByteArray& content) { return test::contentError(readXmindXmlContent, content); }

// The x: prefix used in the sheets of the first test is not declared here, so that test also shows
// that an undeclared prefix does not stop the reading.
QByteArray workbook(const QByteArray& sheets) {
  return R"x(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<xmap-content xmlns="urn:xmind:xmap:xmlns:content:2.0" xmlns:fo="http://www.w3.org/1999/XSL/Format"
  xmlns:svg="http://www.w3.org/2000/svg" xmlns:xhtml="http://www.w3.org/1999/xhtml"
  xmlns:xlink="http://www.w3.org/1999/xlink" version="2.0">)x" +
         sheets + "</xmap-content>";
}

TEST(XmindXmlContent, ReadsAWorkbookOfEveryElementKind) {
  const MapDocument document = readXml(workbook(R"x(
  <sheet id="s1" timestamp="1"><title>Sheet title</title>
    <topic id="root" timestamp="1600000000000" structure-class="org.xmind.ui.logic.right">
      <title>Central
 topic</title>
      <children><topics type="attached">
        <topic id="a" style-id="st1" xlink:href="https://example.org" structure-class="org.xmind.ui.map.curve">
          <x:title>A</x:title>
          <notes><plain>ignored when html is there</plain><html><xhtml:p>One <xhtml:span style="b">two</xhtml:span></xhtml:p><xhtml:p>a &amp; b</xhtml:p></html></notes>
          <x:img src="xap:wrong.png"/><img src="xap:attachments/right.png"/>
          <marker-refs><marker-ref marker-id="Flag-Red"/><marker-ref marker-id="flag-blue"/><marker-ref marker-id="odd"/><marker-ref/></marker-refs>
          <labels><label> first </label><label/><label><![CDATA[second]]></label></labels>
        </topic>
        <topic id="b" xlink:href="xmind:#a"><title>B</title><notes><plain>x &lt; y
z</plain></notes><img src="xap:"/></topic>
        <topic id="c"><title>C</title><x:topic id="hidden"><title>Hidden</title></x:topic></topic>
        <x:topic><title>Prefixed topic</title></x:topic>
      </topics>
      <topics type="summary"><topic id="sum"><title>Sum</title></topic></topics>
      <topics type="detached"><topic><title>Free</title></topic></topics>
      </children>
      <summaries><summary range="(0,1)" topic-id="sum"/><summary range="(0,1)"/></summaries>
      <boundaries><boundary id="bd" range="(1,2)"><title> Box </title></boundary><boundary range="none"/></boundaries>
    </topic>
    <relationships>
      <relationship id="r1" end1="a" end2="other"><title>across</title></relationship>
      <relationship id="r2" end1="nowhere" end2="c"/>
      <relationship end1="a"/>
    </relationships>
  </sheet>
  <wrapper><sheet id="s2"><topic id="other"><title></title></topic><x:title>Second sheet</x:title></sheet></wrapper>
  <sheet/>
  <sheet><topic/></sheet>)x"));

  ASSERT_EQ(document.sheets.size(), 3);
  // A sheet is named after its root topic, with the line break collapsed, so "Sheet title" goes
  // unused. The second sheet's root has an empty title, and there the sheet's own title steps in.
  EXPECT_EQ(document.sheets[0].title, "Central topic");
  EXPECT_EQ(document.sheets[1].title, "Second sheet");
  // The empty third sheet element has no topic and yields no sheet, yet it still counts: the
  // fourth element lands at index 2 but keeps number 4 and display order 3.
  EXPECT_EQ(document.sheets[2].title, "Sheet 4");
  EXPECT_EQ(document.sheets[2].displayOrder, 3);
  EXPECT_EQ(document.title, "Central topic");

  const MapNode& root = nodeWithText(document, "Central\n topic");
  EXPECT_EQ(document.sheets[0].rootNodeId, root.id);
  EXPECT_EQ(root.createdAt, QDateTime::fromMSecsSinceEpoch(1600000000000));
  EXPECT_EQ(root.edgeStyle, std::nullopt);

  const MapNode& a = nodeWithText(document, "A");
  EXPECT_EQ(a.localisedStyleRef, "st1");
  EXPECT_EQ(a.link, "https://example.org");
  // The html note wins over the plain one. Its xhtml: prefixes are dropped, while the attribute
  // stays and the ampersand is escaped again.
  EXPECT_EQ(a.noteHtml, "<html><p>One <span style=\"b\">two</span></p><p>a &amp; b</p></html>");
  // x:img is passed over although x:title was read as the title, so the image comes from the
  // unprefixed element.
  EXPECT_EQ(a.imageRef, "attachments/right.png");
  // Flag-Red and flag-blue give the same icon whatever their case, and the repeat is kept. The id
  // "odd" and the marker without an id add nothing.
  EXPECT_EQ(a.icons, QStringList({"flag", "flag"}));
  EXPECT_EQ(a.tags, QStringList({"first", "second"}));
  EXPECT_EQ(a.edgeStyle, EdgeStyle{EdgeStyleType::bezier});
  EXPECT_EQ(a.createdAt, importTime);

  const MapNode& b = nodeWithText(document, "B");
  EXPECT_EQ(b.link, std::nullopt);
  EXPECT_EQ(b.noteHtml, "x &lt; y<br>z");
  // Nothing is left of "xap:" once the prefix is cut off, which gives no image rather than an
  // empty reference.
  EXPECT_EQ(b.imageRef, std::nullopt);

  for (const char* unread : {"Hidden", "Prefixed topic"}) EXPECT_THROW(nodeWithText(document, unread), std::runtime_error);
  EXPECT_EQ(nodeWithText(document, "Free").nodeType, NodeType::normal);

  const MapNode& sum = nodeWithText(document, "Sum");
  EXPECT_EQ(sum.nodeType, NodeType::summary);
  // Ranges count the attached topics from zero and include both ends: (0,1) is A and B, and (1,2)
  // in the boundary below is B and C.
  EXPECT_EQ(sum.summaryOf, QStringList({a.id, b.id}));

  ASSERT_EQ(document.boundaries.size(), 2);
  EXPECT_EQ(document.boundaries[0].nodeIds, QStringList({b.id, nodeWithText(document, "C").id}));
  EXPECT_EQ(document.boundaries[0].title, "Box");
  EXPECT_TRUE(document.boundaries[1].nodeIds.isEmpty());

  // The relationship without an end2 is dropped, but one whose end names no topic stays, with that
  // id as written.
  ASSERT_EQ(document.relations.size(), 2);
  EXPECT_EQ(document.relations[0].sourceId, a.id);
  EXPECT_EQ(document.relations[0].targetId, document.sheets[1].rootNodeId);  // a topic of a later sheet
  EXPECT_EQ(document.relations[0].label, "across");
  EXPECT_EQ(document.relations[1].sourceId, "nowhere");
  EXPECT_EQ(document.relations[0].sheetId, document.sheets[0].id);

  // Five main branches: three on one side, two on the other.
  QList<PositionSide> sides;
  for (const char* text : {"A", "B", "C", "Sum", "Free"}) sides.append(nodeWithText(document, text).positionSide);
  using enum PositionSide;
  EXPECT_EQ(sides, QList<PositionSide>({bottomOrRight, bottomOrRight, bottomOrRight, topOrLeft, topOrLeft}));
}

// Both topics with the id "t" become nodes with ids of their own, and a relation's source goes to
// the first of them. The root topic has no id, so the sheet must point at the one made for it.
TEST(XmindXmlContent, RepeatedIdsGiveSeparateRowsAndAFreshRootIdIsTheSheetsRoot) {
  const MapDocument document = readXml(workbook(R"x(
    <sheet id="s"><topic><title>R</title><children><topics type="attached">
      <topic id="t"><title>One</title></topic><topic id="t"><title>Two</title></topic></topics></children></topic>
      <relationships><relationship id="r" end1="t" end2="t"/><relationship id="r" end1="t" end2="t"/></relationships></sheet>)x"));
  ASSERT_EQ(document.nodes.size(), 3);
  EXPECT_EQ(document.sheets[0].rootNodeId, nodeWithText(document, "R").id);
  EXPECT_NE(nodeWithText(document, "One").id, nodeWithText(document, "Two").id);
  EXPECT_EQ(document.relations[0].sourceId, nodeWithText(document, "One").id);
  EXPECT_NE(document.relations[0].id, document.relations[1].id);
}

// The outermost topic is the first level, so the loops start at 1: nestedTopics(3) gives three
// topics, each inside the one before.
QByteArray nestedTopics(int levels) {
  QByteArray content = "<xmap-content><sheet><topic><title>t</title>";
  for (int i = 1; i < levels; ++i) content += "<children><topics type=\"attached\"><topic><title>t</title>";
  for (int i = 1; i < levels; ++i) content += "</topic></topics></children>";
  return content + "</topic></sheet></xmap-content>";
}

TEST(XmindXmlContent, ReadsTopicsFiveHundredTwelveLevelsDeepAndNoDeeper) {
  // The root does not count towards the limit: 513 topics are the root with 512 levels below it.
  EXPECT_EQ(readXml(nestedTopics(513)).nodes.size(), 513);
  EXPECT_TRUE(errorOf(nestedTopics(514)).contains("more than 512 levels"));
}

TEST(XmindXmlContent, ADeeplyNestedNoteIsReadWhole) {
  // Deep enough that code calling itself once per element would risk running out of stack.
  const int depth = 100'000;
  QByteArray note;
  for (int i = 0; i < depth; ++i) note += "<xhtml:span>";
  note += "deep";
  for (int i = 0; i < depth; ++i) note += "</xhtml:span>";
  const MapDocument document = readXml("<xmap-content><sheet><topic><title>R</title><notes><html>" + note +
                                       "</html></notes></topic></sheet></xmap-content>");
  const QString html = *document.nodes.at(0).noteHtml;
  EXPECT_EQ(html.count(QStringLiteral("<span>")), depth);
  EXPECT_TRUE(html.contains(QStringLiteral("<span>deep</span>")));
}

TEST(XmindXmlContent, HostileContentIsAFormatError) {
  const struct {
    const char* name;
    QByteArray content;
    const char* expected;
  } cases[] = {
      {"bad UTF-8", "<xmap-content><sheet><topic><title>\xC3\x28</title></topic></sheet></xmap-content>", "UTF-8"},
      {"UTF-8 despite a declared encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><xmap-content>\xE9</xmap-content>", "UTF-8"},
      {"entity declaration", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><xmap-content>&a;</xmap-content>", "entities"},
      {"not well-formed", "<xmap-content><sheet></xmap-content>", "line"},
      {"timestamp out of the date range", "<xmap-content><sheet><topic timestamp=\"8640000000000001\"/></sheet></xmap-content>", "range of dates"},
      {"range number past 64 bits", "<xmap-content><sheet><topic><boundaries><boundary range=\"(0,99999999999999999999)\"/></boundaries></topic></sheet></xmap-content>", "64 bits"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(errorOf(c.content).contains(QLatin1String(c.expected))) << c.name << ": " << errorOf(c.content).toStdString();
  }
}

} // namespace
} // namespace corvane
