/*
 * Runs XmindImporter on whole archives and checks how it joins the parts: which content entry it
 * picks, what it takes from styles.xml, and which errors reach the caller. The helper read returns
 * the document of a good archive and errorOf the message of a refused one. The last test asks the
 * registry for the importer by file name.
 */
#include "interchange/xmind/xmind_importer.h"

#include "app/log/errors.h"
#include "interchange/importer_registry.h"
#include "zip_writer.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::writeZip;
using test::ZipEntry;

// The XML and JSON contents differ in their root title, which tells the tests which entry was
// read. Both give topic A the style reference blue.
const QByteArray xmlContent = R"x(<xmap-content xmlns="urn:xmind:xmap:xmlns:content:2.0"><sheet id="s">
  <topic id="r"><title>From XML</title><children><topics type="attached">
    <topic id="a" style-id="blue"><title>A</title></topic></topics></children></topic></sheet></xmap-content>)x";
const QByteArray jsonContent = R"j([{"id":"s","rootTopic":{"id":"r","title":"From JSON","children":{"attached":[{"title":"A","styleId":"blue"}]}}}])j";

// The default name has two dots on purpose: a workbook without sheets is titled by the part before
// the first one, "plan".
MapDocument read(const QList<ZipEntry>& entries, const QString& fileName = QStringLiteral("plan.final.xmind")) {
  return XmindImporter().readDocument(writeZip(entries), fileName).document;
}

QString errorOf(const QByteArray& bytes) {
  try {
    XmindImporter().readDocument(bytes, QStringLiteral("x.xmind"));
  } catch (const FormatException& error) {
    return error.message();
  }
  return QStringLiteral("no error");
}

TEST(XmindImporter, ChoosesTheContentEntry) {
  EXPECT_EQ(read({{"content.xml", xmlContent}}).title, "From XML");
  EXPECT_EQ(read({{"content.xml", xmlContent}, {"content.json", jsonContent}}).title, "From JSON");
  // content.json wins even when it holds no sheets; the importer does not fall back to the XML
  // beside it.
  const MapDocument emptyJson = read({{"content.xml", xmlContent}, {"content.json", "{\"sheets\":[]}"}});
  EXPECT_TRUE(emptyJson.sheets.isEmpty());
  EXPECT_TRUE(emptyJson.nodes.isEmpty());
  EXPECT_EQ(emptyJson.title, "plan");

  const QString refusal = QStringLiteral("Neither content.xml nor content.json found in .xmind archive");
  EXPECT_EQ(errorOf(writeZip({{"Content.xml", xmlContent}, {"CONTENT.JSON", jsonContent}})), refusal);
  EXPECT_EQ(errorOf(writeZip({{"folder/content.xml", xmlContent}, {"styles.xml", "<xmap-styles/>"}})), refusal);
  // Empty input gets the same refusal as an archive without content, while bytes that merely begin
  // like a zip are called unreadable.
  EXPECT_EQ(errorOf(QByteArray()), refusal);
  EXPECT_TRUE(errorOf("PK not really").startsWith("Not a readable .xmind archive"));
}

TEST(XmindImporter, TwoReadsOfOneFileGiveNewIds) {
  // Ids are made anew on each read, even from identical bytes, and the nodes point to the new map
  // id.
  const QByteArray bytes = writeZip({{"content.json", jsonContent}});
  const MapDocument first = XmindImporter().readDocument(bytes, "a.xmind").document;
  const MapDocument second = XmindImporter().readDocument(bytes, "a.xmind").document;
  EXPECT_NE(first.id, second.id);
  EXPECT_NE(first.nodes[0].id, second.nodes[0].id);
  EXPECT_EQ(first.nodes[0].mapId, first.id);
}

TEST(XmindImporter, ReadsNamedStylesAndEdgeColoursFromStyles) {
  // Of the five topic and relationship styles two survive. The others lack an id, lack properties
  // or have the type relationship. The prefix x in nosize is never declared, and the element is
  // still accepted.
  const QByteArray styles = R"x(<xmap-styles xmlns:fo="urn:fo" xmlns:svg="urn:svg">
    <styles>
      <style id="blue" type="topic"><topic-properties fo:color="#0000ff" svg:fill="#eeeeff" fo:font-family="Serif" fo:font-size="11pt"/></style>
      <style id="nosize" type="topic"><x:topic-properties fo:font-size="large"/></style>
      <style type="topic"><topic-properties fo:color="#111111"/></style>
      <style id="plain" type="topic"/>
      <style id="rel" type="relationship"><topic-properties fo:color="#222222"/></style>
    </styles>
    <master-styles>
      <style id="m" type="map"><map-properties multi-line-colors="#aa0000  #00bb00 "/></style>
      <style id="m2" type="map"><map-properties multi-line-colors="#ffffff"/></style>
    </master-styles></xmap-styles>)x";
  const MapDocument document = read({{"content.xml", xmlContent}, {"styles.xml", styles}});
  ASSERT_EQ(document.namedStyles.size(), 2);
  const NamedStyle& blue = document.namedStyles[0];
  EXPECT_EQ(blue.name, "blue");
  // The file's style id lives on as the name, while the record's own id is new.
  EXPECT_NE(blue.id, "blue");
  EXPECT_EQ(blue.mapId, document.id);
  NodeStyle expected;
  expected.color = "#0000ff";
  expected.backgroundColor = "#eeeeff";
  expected.fontFamily = "Serif";
  // The unit is cut off, so "11pt" gives 11. The word "large" below gives no size, which leaves
  // nosize with an empty style but still listed.
  expected.fontSize = 11;
  EXPECT_EQ(blue.style, expected);
  EXPECT_EQ(document.namedStyles[1].name, "nosize");
  EXPECT_EQ(document.namedStyles[1].style, NodeStyle{});
  // The colours come from the first map style, not the second, and the doubled and trailing spaces
  // make no empty entries.
  EXPECT_EQ(document.displayOptions.edgeColorConfiguration, QStringList({"#aa0000", "#00bb00"}));
  EXPECT_TRUE(document.displayOptions.showNoteIcons);
  // The topic keeps the reference as the file spells it, which matches the name of the style, not
  // its id.
  EXPECT_EQ(document.nodes[1].localisedStyleRef, "blue");

  EXPECT_TRUE(read({{"content.xml", xmlContent}}).displayOptions.edgeColorConfiguration.isEmpty());
  // A malformed styles.xml fails the whole import, although the content entry is fine.
  EXPECT_TRUE(errorOf(writeZip({{"content.xml", xmlContent}, {"styles.xml", "<a><b></a>"}})).contains("line"));
}

TEST(XmindImporter, RefusesThePlaceholderWorkbook) {
  // The warning word is in the root and the phrase in its child, so the check has to look at the
  // texts of the whole map.
  const QByteArray placeholder = R"j([{"rootTopic":{"title":"Warning","children":{"attached":[
    {"title":"This file can not be opened normally, please update to XMind 8 Update 3"}]}}}])j";
  EXPECT_TRUE(errorOf(writeZip({{"content.json", placeholder}})).startsWith("XMind warning placeholder detected."));
}

TEST(XmindImporter, TheRegistryPicksItAfterTheMmImporter) {
  const ImporterRegistry registry = ImporterRegistry::standard();
  // The extension is matched in any case. If the registry found nothing, the null pointer would
  // pass through dynamic_cast and fail this check.
  EXPECT_NE(dynamic_cast<const XmindImporter*>(registry.forExtension("Plan.XMIND")), nullptr);
  EXPECT_EQ(dynamic_cast<const XmindImporter*>(registry.forExtension("plan.mm")), nullptr);
}

} // namespace
} // namespace corvane
