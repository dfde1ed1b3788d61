/*
 * Opens cited files against real files and links on disk. A relative path is first resolved, then
 * handed to openEvidenceFile, and the outcome is read in two places: the returned sentence, which
 * is empty on success, and the lists kept by the recording opener and clipboard. Resolving does
 * not need the file to exist, so a file can vanish or become a link between the two steps, and
 * opening has to notice it. The last test stops at checkEvidenceFile instead.
 */
#include "analysis/runs/evidence/evidence_file_check.h"
#include "analysis/runs/evidence/evidence_opening.h"
#include "support/captured_log.h"
#include "support/recording_clipboard.h"
#include "support/recording_file_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::RecordingClipboard;
using test::RecordingFileOpener;

// A project on disk with one file of each kind, and a file outside it that links lead to.
class EvidenceOpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(project_.isValid() && elsewhere_.isValid());
    // The temporary folder may itself be reached through a link. With the plain path as root, the
    // file paths handed over after links are followed could differ from the expected ones, and the
    // comparisons would fail.
    root_ = QFileInfo(project_.path()).canonicalFilePath();
    secret_ = QDir(elsewhere_.path()).filePath(QStringLiteral("secret.md"));
    write(secret_);
    // X.app is a plain folder that only its name marks as a bundle. swap.md and gone.md are
    // written so that a test can replace or remove them later.
    for (const char* name : {"src/app.py", "web/app.js", "lib/task.rb", "index.php", "build.sh", "site/index.html",
                             "README.md", "cmd/main.go", "tool.md", "app.desktop", "Makefile",
                             "dist/X.app/Contents/Info.md", "swap.md", "gone.md"})
      write(inProject(QString::fromLatin1(name)));
    // The execute permission is what sets tool.md apart from README.md, so revealing it shows that
    // the state on disk counts as well as the name.
    QFile::setPermissions(inProject(QStringLiteral("tool.md")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(secret_, inProject(QStringLiteral("leak.md"))));
    ASSERT_TRUE(QFile::link(inProject(QStringLiteral("README.md")), inProject(QStringLiteral("alias.md"))));
  }

  QString inProject(const QString& relative) const { return root_ + u'/' + relative; }

  static void write(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text\n");
  }

  // Returns the sentence of openEvidenceFile, empty when the file was handed over. A path that
  // does not resolve fails the test and yields "unresolved", so an empty optional is not
  // dereferenced.
  QString open(const QString& relative) {
    const auto resolved = resolveEvidencePath(root_, relative);
    EXPECT_TRUE(resolved) << relative.toStdString();
    return resolved ? openEvidenceFile(root_, *resolved, opener_, clipboard_) : QStringLiteral("unresolved");
  }

  QTemporaryDir project_;
  QTemporaryDir elsewhere_;
  QString root_;
  QString secret_;
  RecordingFileOpener opener_;
  RecordingClipboard clipboard_;
};

TEST_F(EvidenceOpeningTest, OpensOnlyHarmlessFilesAndRevealsTheRest) {
  struct Case {
    QString path;
    enum { opened, revealed } how;
    QString handed;  // relative to the project
  };
  const QList<Case> cases{
      {QStringLiteral("src/app.py"), Case::revealed, QStringLiteral("src/app.py")},
      {QStringLiteral("web/app.js"), Case::revealed, QStringLiteral("web/app.js")},
      {QStringLiteral("lib/task.rb"), Case::revealed, QStringLiteral("lib/task.rb")},
      {QStringLiteral("index.php"), Case::revealed, QStringLiteral("index.php")},
      {QStringLiteral("build.sh"), Case::revealed, QStringLiteral("build.sh")},
      {QStringLiteral("site/index.html"), Case::revealed, QStringLiteral("site/index.html")},
      {QStringLiteral("README.md"), Case::opened, QStringLiteral("README.md")},
      {QStringLiteral("cmd/main.go"), Case::opened, QStringLiteral("cmd/main.go")},
      {QStringLiteral("tool.md"), Case::revealed, QStringLiteral("tool.md")},
      {QStringLiteral("app.desktop"), Case::revealed, QStringLiteral("app.desktop")},
      {QStringLiteral("Makefile"), Case::revealed, QStringLiteral("Makefile")},
      {QStringLiteral("dist/X.app/Contents/Info.md"), Case::revealed, QStringLiteral("dist/X.app")},
      // A link inside the project is followed, and its target is what is opened.
      {QStringLiteral("alias.md"), Case::opened, QStringLiteral("README.md")},
      {QStringLiteral("./cmd//main.go"), Case::opened, QStringLiteral("cmd/main.go")},
  };
  QStringList handed;
  for (const Case& c : cases) {
    // Emptied before each case, so that the checks below see that case alone; what the previous
    // one left is collected for the totals after the loop.
    handed << opener_.opened << opener_.revealed;
    opener_.opened.clear();
    opener_.revealed.clear();
    EXPECT_EQ(open(c.path), QString()) << c.path.toStdString();
    const QStringList expected{inProject(c.handed)};
    EXPECT_EQ(c.how == Case::opened ? opener_.opened : opener_.revealed, expected) << c.path.toStdString();
    EXPECT_TRUE((c.how == Case::opened ? opener_.revealed : opener_.opened).isEmpty()) << c.path.toStdString();
  }
  EXPECT_TRUE(clipboard_.copies.isEmpty());
  // The loop collects at the start of a turn, so the last case is still in the opener. Once it is
  // added, the total equals the number of cases: one hand-over for each.
  handed << opener_.opened << opener_.revealed;
  EXPECT_EQ(handed.size(), cases.size());
  for (const QString& path : handed) EXPECT_TRUE(path.startsWith(root_ + u'/')) << path.toStdString();
}

TEST_F(EvidenceOpeningTest, NeverHandsOverAFileThatLeadsOutOrIsGone) {
  // Resolved while swap.md is still an ordinary file; the same result is used again after the
  // swap, as a row built earlier would do.
  const auto swapped = resolveEvidencePath(root_, QStringLiteral("swap.md"));
  ASSERT_TRUE(swapped);
  // Swapped for a link out of the project after its row was built.
  ASSERT_TRUE(QFile::remove(inProject(QStringLiteral("swap.md"))));
  ASSERT_TRUE(QFile::link(secret_, inProject(QStringLiteral("swap.md"))));
  ASSERT_TRUE(QFile::remove(inProject(QStringLiteral("gone.md"))));

  // leak.md resolves, since its text stays under the root; only following the link shows that it
  // ends in the other folder.
  EXPECT_EQ(open(QStringLiteral("leak.md")), evidence_text::outside);
  EXPECT_EQ(openEvidenceFile(root_, *swapped, opener_, clipboard_), evidence_text::outside);
  EXPECT_EQ(open(QStringLiteral("gone.md")), evidence_text::missing);
  // Here the parent folder does not exist either, and the answer is still missing, not outside.
  EXPECT_EQ(open(QStringLiteral("never/was.md")), evidence_text::missing);
  EXPECT_TRUE(opener_.opened.isEmpty());
  EXPECT_TRUE(opener_.revealed.isEmpty());
  EXPECT_TRUE(clipboard_.copies.isEmpty());
}

TEST_F(EvidenceOpeningTest, ABundleLinkedOutOfTheProjectIsNotRevealed) {
  QDir(elsewhere_.path()).mkpath(QStringLiteral("Out.app/Contents"));
  write(QDir(elsewhere_.path()).filePath(QStringLiteral("Out.app/Contents/Info.md")));
  // By name Out.app lies in the project and would be the item to reveal for Info.md, but the link
  // takes it to the other folder, so revealing has to be refused as well.
  ASSERT_TRUE(QFile::link(QDir(elsewhere_.path()).filePath(QStringLiteral("Out.app")), inProject(QStringLiteral("Out.app"))));
  EXPECT_EQ(open(QStringLiteral("Out.app/Contents/Info.md")), evidence_text::outside);
  EXPECT_TRUE(opener_.revealed.isEmpty());
}

TEST_F(EvidenceOpeningTest, CopiesThePathAndLogsWhenNothingOpenedTheFile) {
  // Counted beforehand, so that only the two lines added below matter, whatever the log already
  // holds.
  const qsizetype before = test::capturedLog().count(QStringLiteral("[code-analysis] an evidence file could not be opened"));
  opener_.succeeds = false;
  EXPECT_EQ(open(QStringLiteral("README.md")), evidence_text::notOpened);
  EXPECT_EQ(open(QStringLiteral("build.sh")), evidence_text::notOpened);
  // README.md fails while being opened and build.sh while being revealed; both ways end with the
  // full path on the clipboard, in the order of the calls.
  EXPECT_EQ(clipboard_.copies, (QStringList{inProject(QStringLiteral("README.md")), inProject(QStringLiteral("build.sh"))}));
  const QString log = test::capturedLog();
  EXPECT_EQ(log.count(QStringLiteral("[code-analysis] an evidence file could not be opened")), before + 2);
  EXPECT_FALSE(log.contains(root_)) << "paths stay out of the log";

  opener_.succeeds = true;
  EXPECT_EQ(open(QStringLiteral("README.md")), QString());
}

TEST_F(EvidenceOpeningTest, AnOpenerThatThrowsIsTreatedAsFailing) {
  // Overriding open alone is enough, because README.md is opened and not revealed. The exception
  // must not leave openEvidenceFile, and the path is still copied.
  struct ThrowingOpener : RecordingFileOpener {
    bool open(const QString&) override { throw std::runtime_error("no desktop"); }
  } throwing;
  const auto resolved = resolveEvidencePath(root_, QStringLiteral("README.md"));
  ASSERT_TRUE(resolved);
  EXPECT_EQ(openEvidenceFile(root_, *resolved, throwing, clipboard_), evidence_text::notOpened);
  EXPECT_EQ(clipboard_.copies.size(), 1);
}

TEST_F(EvidenceOpeningTest, ARootThatIsGoneFindsNothing) {
  // Resolving succeeds although no such folder exists, because it works on the text; the check on
  // disk is what reports the file as missing.
  const auto resolved = resolveEvidencePath(root_ + QStringLiteral("-moved"), QStringLiteral("README.md"));
  ASSERT_TRUE(resolved);
  EXPECT_EQ(checkEvidenceFile(root_ + QStringLiteral("-moved"), *resolved).state, EvidenceFileState::missing);
}

} // namespace
} // namespace corvane
