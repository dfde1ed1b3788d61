#include "file_helpers.h"
#include "interchange/freeplane/freeplane_reader.h"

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
  EXPECT_TRUE(process.waitForFinished(60'000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

TEST(InterchangeProbeTest, PrintsEachSheetAndExportsTheFirst) {
  QTemporaryDir folder;
  const QString in = folder.filePath("t.mm");
  test::writeFile(in, "<map><node TEXT=\"Root\" ID=\"r\"><node TEXT=\"A\" ID=\"a\"><richcontent TYPE=\"NOTE\"><html><body><p>n</p></body></html>"
                      "</richcontent><arrowlink DESTINATION=\"b\"/></node><node TEXT=\"B\" ID=\"b\"/></node></map>");
  const QString out = folder.filePath("out.mm");
  const ProbeRun run = probe({in, "--export", out});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output.toStdString(),
            R"({"sheets":[{"title":"Root","nodeCount":3,"depth":1,"notes":1,"details":0,"relations":1,"outline":["Root","  A","  B"]}]})");
  const ImportedDocument back = readFreeplaneDocument(test::readFile(out), "out.mm");
  EXPECT_EQ(back.document.nodes.size(), 3);
  EXPECT_EQ(back.document.relations.size(), 1);
}

TEST(InterchangeProbeTest, ARefusedFileGivesItsErrorAndExitsOne) {
  QTemporaryDir folder;
  const QString in = folder.filePath("bad.mm");
  test::writeFile(in, "<map><other/></map>");
  const ProbeRun run = probe({in});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output.toStdString(), R"({"error":"No root node in .mm file"})");
}

} // namespace
} // namespace corvane
