/*
 * Runs the probe program as a separate process on small files written to a temporary folder and
 * compares its exit code and its standard output, character by character. An export is read back
 * with the Freeplane reader to check its content.
 */
#include "file_helpers.h"
#include "interchange/freeplane/freeplane_reader.h"
#include "zip_writer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct ProbeRun {
  int exitCode = -1;
  QString output;
};

ProbeRun probe(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(CORVANE_INTERCHANGE_PROBE), arguments);
  // An EXPECT because ASSERT can only be used in functions that return void; a timeout is recorded
  // and the test goes on.
  EXPECT_TRUE(process.waitForFinished(60'000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

TEST(InterchangeProbeTest, PrintsEachSheetAndExportsTheFirst) {
  QTemporaryDir folder;
  const QString in = folder.filePath("t.mm");
  // One note and one link from A to B, which account for "notes":1 and "relations":1 in the
  // expected line. A and B lie one level under the root, so the depth is 1.
  test::writeFile(in, "<map><node TEXT=\"Root\" ID=\"r\"><node TEXT=\"A\" ID=\"a\"><richcontent TYPE=\"NOTE\"><html><body><p>n</p></body></html>"
                      "</richcontent><arrowlink DESTINATION=\"b\"/></node><node TEXT=\"B\" ID=\"b\"/></node></map>");
  const QString out = folder.filePath("out.mm");
  const ProbeRun run = probe({in, "--export", out});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output.toStdString(),
            R"({"sheets":[{"title":"Root","nodeCount":3,"depth":1,"notes":1,"details":0,"relations":1,"outline":["Root","  A","  B"]}]})");
  // The exported file must keep all three nodes and the relation.
  const ImportedDocument back = readFreeplaneDocument(test::readFile(out), "out.mm");
  EXPECT_EQ(back.document.nodes.size(), 3);
  EXPECT_EQ(back.document.relations.size(), 1);
}

TEST(InterchangeProbeTest, ARefusedFileGivesItsErrorAndExitsOne) {
  QTemporaryDir folder;
  const QString in = folder.filePath("bad.mm");
  // Well-formed XML, so the refusal comes from the missing node element and not from the parser.
  test::writeFile(in, "<map><other/></map>");
  const ProbeRun run = probe({in});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output.toStdString(), R"({"error":"No root node in .mm file"})");
}

TEST(InterchangeProbeTest, ReadsAnXmindWorkbookAsOneEntryPerMap) {
  QTemporaryDir folder;
  const QString in = folder.filePath("book.xmind");
  // Neither entry names a sheet title, so the title printed is the text of the root topic. The
  // note belongs to the second entry, which therefore has "notes":1 and a single node of depth 0.
  test::writeFile(in, test::writeZip({{"content.json", R"j([{"rootTopic":{"title":"One","children":{"attached":[{"title":"A"}]}}},
    {"rootTopic":{"title":"Two","notes":"<p>n</p>"}}])j"}}));
  const ProbeRun run = probe({in});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output.toStdString(),
            R"({"sheets":[{"title":"One","nodeCount":2,"depth":1,"notes":0,"details":0,"relations":0,"outline":["One","  A"]},)"
            R"({"title":"Two","nodeCount":1,"depth":0,"notes":1,"details":0,"relations":0,"outline":["Two"]}]})");

  const QString bad = folder.filePath("bad.xmind");
  // The capital C matters: entry names are matched by exact case, so this archive counts as having
  // no content.
  test::writeFile(bad, test::writeZip({{"Content.json", "[]"}}));
  const ProbeRun refused = probe({bad});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.output.toStdString(), R"({"error":"Neither content.xml nor content.json found in .xmind archive"})");
}

} // namespace
} // namespace corvane
