/*
 * Drives the evidence section through its widgets. A node and a folder go in with setNode, one row
 * comes out for each distinct cited path, and a click on a row's button ends in the recording
 * opener, the clipboard or the row's own message. Rows are looked up again at each use, because
 * setNode rebuilds them.
 */
#include "analysis/runs/evidence/evidence_opening.h"
#include "analysis/runs/evidence/ui/evidence_file_row.h"
#include "analysis/runs/evidence/ui/node_evidence_section.h"
#include "support/recording_clipboard.h"
#include "support/recording_file_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::RecordingClipboard;
using test::RecordingFileOpener;

// The attribute names are spelled out, so a change to the stored name makes these tests fail. The
// default id lets two calls describe the same node.
MapNode citing(const QStringList& paths, const QString& id = QStringLiteral("n1")) {
  MapNode node;
  node.id = id;
  node.attributes = {{QStringLiteral("cvx.analysisKey"), QStringLiteral("pkg/a")},
                     {QStringLiteral("cvx.analysisEvidence"),
                      QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact))}};
  return node;
}

// Null when the row has no button, which the tests expect for a path that does not resolve.
QToolButton* actionOf(EvidenceFileRow* row) {
  return row->findChild<QToolButton*>(QStringLiteral("evidence-file-action"));
}

QLabel* messageOf(EvidenceFileRow* row) { return row->findChild<QLabel*>(QStringLiteral("evidence-file-message")); }

class NodeEvidenceSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = QFileInfo(project_.path()).canonicalFilePath();
    for (const char* name : {"README.md", "cmd/main.go", "src/app.py", "tool.md"}) {
      const QString path = root_ + u'/' + QString::fromLatin1(name);
      QDir().mkpath(QFileInfo(path).path());
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(root_ + QStringLiteral("/tool.md"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    section_.resize(400, 300);
  }

  EvidenceFileRow* row(int index) { return section_.rows().at(index); }

  QTemporaryDir project_;
  QString root_;
  RecordingFileOpener opener_;
  RecordingClipboard clipboard_;
  // Declared last because it is built from the opener and the clipboard: members are built in this
  // order and destroyed in reverse, so the section goes first.
  NodeEvidenceSection section_{EvidenceServices{opener_, clipboard_}};
};

TEST_F(NodeEvidenceSectionTest, ShowsOnlyForANodeThatCitesFiles) {
  section_.setNode(MapNode{}, root_);
  EXPECT_TRUE(section_.isHidden());
  // The name with blanks around it counts as the same file, so three cited paths give two rows.
  section_.setNode(citing({QStringLiteral("README.md"), QStringLiteral(" README.md "), QStringLiteral("cmd/main.go")}), root_);
  // The section is not shown in this test, so isVisible would be false whatever setNode did;
  // isHidden tells whether it was hidden explicitly.
  EXPECT_FALSE(section_.isHidden());
  ASSERT_EQ(section_.rows().size(), 2);
  EXPECT_EQ(section_.objectName(), QStringLiteral("node-evidence-section"));
  EXPECT_TRUE(section_.findChild<QLabel*>(QStringLiteral("node-evidence-reason"))->isHidden());
}

TEST_F(NodeEvidenceSectionTest, EachRowOffersWhatItsFileAllows) {
  section_.setNode(citing({QStringLiteral("README.md"), QStringLiteral("cmd/main.go"), QStringLiteral("src/app.py"),
                           QStringLiteral("tool.md"), QStringLiteral("../etc/passwd"), QStringLiteral("later.md")}),
                   root_);
  ASSERT_EQ(section_.rows().size(), 6);
  // An empty string stands for a row without a button, here ../etc/passwd. later.md was not
  // written, yet it offers to open: its absence comes out only when the button is clicked.
  const QStringList expected{QStringLiteral("Open file"), QStringLiteral("Open file"), QStringLiteral("Show in folder"),
                             QStringLiteral("Show in folder"), QString(), QStringLiteral("Open file")};
  for (int i = 0; i < 6; ++i) {
    QToolButton* action = actionOf(row(i));
    if (expected[i].isEmpty()) {
      EXPECT_EQ(action, nullptr) << i;
      continue;
    }
    ASSERT_NE(action, nullptr) << i;
    EXPECT_TRUE(action->isEnabled()) << i;
    EXPECT_EQ(action->toolTip(), expected[i]) << i;
  }

  actionOf(row(0))->click();
  actionOf(row(3))->click();
  EXPECT_EQ(opener_.opened, QStringList{root_ + QStringLiteral("/README.md")});
  EXPECT_EQ(opener_.revealed, QStringList{root_ + QStringLiteral("/tool.md")});
  actionOf(row(5))->click();
  EXPECT_EQ(messageOf(row(5))->text(), evidence_text::missing);
  EXPECT_FALSE(messageOf(row(5))->isHidden());
}

TEST_F(NodeEvidenceSectionTest, AFailedOpeningCopiesThePathUntilALaterOneSucceeds) {
  const MapNode node = citing({QStringLiteral("README.md")});
  section_.setNode(node, root_);
  opener_.succeeds = false;
  actionOf(row(0))->click();
  EXPECT_EQ(messageOf(row(0))->text(), evidence_text::notOpened);
  EXPECT_EQ(clipboard_.copies, QStringList{root_ + QStringLiteral("/README.md")});

  // The message outlives a rebuild of the same node, not a switch to another.
  section_.setNode(node, root_);
  // The row is a new widget by now, so the message must have been carried over from the old one.
  EXPECT_EQ(messageOf(row(0))->text(), evidence_text::notOpened);

  opener_.succeeds = true;
  actionOf(row(0))->click();
  EXPECT_TRUE(messageOf(row(0))->isHidden());
  section_.setNode(node, root_);
  // Looking at the text, and not just at whether the label is hidden, shows that the success
  // dropped the remembered message.
  EXPECT_TRUE(messageOf(row(0))->text().isEmpty());
}

TEST_F(NodeEvidenceSectionTest, AnUnknownFolderLeavesNoUsableButton) {
  const MapNode node = citing({QStringLiteral("README.md"), QStringLiteral("C:x")});
  // Three ways for the folder to be unknown: none given, one that does not exist, and one that is
  // not absolute.
  for (const std::optional<QString>& folder :
       {std::optional<QString>(), std::optional<QString>(root_ + QStringLiteral("-moved")),
        std::optional<QString>(QStringLiteral("relative/folder"))}) {
    section_.setNode(node, folder);
    EXPECT_FALSE(section_.folderKnown());
    EXPECT_FALSE(section_.findChild<QLabel*>(QStringLiteral("node-evidence-reason"))->isHidden());
    // README.md keeps its button, only disabled, while C:x gets none, because that path is
    // unusable under any folder.
    ASSERT_NE(actionOf(row(0)), nullptr);
    EXPECT_FALSE(actionOf(row(0))->isEnabled());
    EXPECT_EQ(actionOf(row(1)), nullptr);
    // In Qt, click() does nothing on a disabled button, so the opener lists checked after the loop
    // stay empty.
    actionOf(row(0))->click();
  }
  EXPECT_TRUE(opener_.opened.isEmpty());
  EXPECT_TRUE(opener_.revealed.isEmpty());
}

TEST_F(NodeEvidenceSectionTest, PathsShowAsPlainTextShortenedToTheWidth) {
  // The path has 12 + 20 × 7 + 7 = 159 characters, far more than fit into 260 pixels. The tags at
  // its start would turn bold if the text were taken as markup.
  const QString path = QStringLiteral("<b>deep</b>/") + QStringLiteral("folder/").repeated(20) + QStringLiteral("file.md");
  section_.setNode(citing({path}), root_);
  section_.resize(260, 200);
  // Qt delivers the resize of a hidden widget only once it is shown, and the shortening depends on
  // the width the label really gets.
  section_.show();
  auto* label = row(0)->findChild<QLabel*>(QStringLiteral("evidence-file-path"));
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_TRUE(label->text().contains(QStringLiteral("…")));
  EXPECT_TRUE(label->text().endsWith(QStringLiteral("file.md")));
  // The accessible name keeps the whole path, so shortening loses nothing for a screen reader.
  EXPECT_EQ(label->accessibleName(), QStringLiteral("Evidence file: ") + path);
  // A Qt tool tip renders text that looks like markup, so the tags must arrive escaped; the label
  // needs no escaping because its format is plain text.
  EXPECT_TRUE(label->toolTip().contains(QStringLiteral("&lt;b&gt;deep")));
}

} // namespace
} // namespace corvane
