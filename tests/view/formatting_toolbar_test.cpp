/*
 * Drives the rich text editor as a user would, with real mouse and key events, and reads the
 * result from the controller's document as JSON. The fixture pairs a controller, which owns the
 * content, with a field that shows it and holds the toolbar. Tests that need other content replace
 * both. The hard cases concern which selection a toolbar button acts on when the click itself, or
 * an edit in between, has changed it. The last tests use the controller without any widget.
 */
#include "view/text_document_bridge.h"
#include "view/ui/formatting_toolbar.h"
#include "view/ui/rich_text_controller.h"
#include "view/ui/rich_text_field.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

class FormattingToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = std::make_unique<RichTextController>(QStringLiteral("<p>abc def</p>"));
    field = std::make_unique<RichTextField>(controller.get());
    field->show();
  }

  // Anchors at start and extends to end, then hands the cursor to the editor. A cursor made on the
  // document alone would not change what the editor has selected.
  void select(int start, int end) {
    QTextCursor cursor(controller->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    field->editor()->setTextCursor(cursor);
  }
  // With equal ends the cursor has no selection and merely sits at that position.
  void collapseAt(int position) { select(position, position); }
  void pressOnToolbar(TextAttribute attribute) {
    QTest::mouseClick(field->toolbar()->button(attribute), Qt::LeftButton);
  }
  QString json() const { return readEditorDocument(*controller->document()).toJsonText(); }

  // Declared before the field, which holds a raw pointer to it: members are destroyed in reverse
  // order, so the field goes first.
  std::unique_ptr<RichTextController> controller;
  std::unique_ptr<RichTextField> field;
};

TEST_F(FormattingToolbarTest, ASelectionCollapsedByTheClickIntoTheToolbarIsStillFormatted) {
  select(0, 3);
  // A click into the toolbar collapses the editor's selection before the button acts.
  QObject::connect(field->toolbar(), &FormattingToolbar::pointerDown, field.get(), [this] { collapseAt(5); },
                   Qt::QueuedConnection);
  // Press and release are sent apart so that the collapse can happen between them. The queued slot
  // waits for processEvents(), and so runs after the press has been handled and before the release
  // completes the click.
  QTest::mousePress(field->toolbar()->button(TextAttribute::bold), Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::mouseRelease(field->toolbar()->button(TextAttribute::bold), Qt::LeftButton);
  // "abc" is bold although the cursor stood at 5 by then, so the button used the selection from
  // before the press.
  EXPECT_EQ(json(), QStringLiteral(R"j([{"insert":"abc","attributes":{"bold":true}},{"insert":" def\n\n"}])j"));
  EXPECT_TRUE(field->toolbar()->isActive(TextAttribute::bold));
  EXPECT_EQ(controller->toHtml(), QStringLiteral("<p><b>abc</b> def</p>"));
}

TEST_F(FormattingToolbarTest, ItalicAtACollapsedCursorAppliesToTheTextTypedNext) {
  controller = std::make_unique<RichTextController>(QStringLiteral("ab"));
  field = std::make_unique<RichTextField>(controller.get());
  field->show();
  // Position 2 is the end of "ab". With nothing selected, the button must leave "ab" as it is and
  // affect the typing that follows.
  collapseAt(2);
  pressOnToolbar(TextAttribute::italic);
  QTest::keyClicks(field->editor(), QStringLiteral("xy"));
  EXPECT_EQ(json(), QStringLiteral(R"j([{"insert":"ab"},{"insert":"xy","attributes":{"italic":true}},{"insert":"\n"}])j"));
}

TEST_F(FormattingToolbarTest, HighlightOnAnyBackgroundRemovesIt) {
  controller = std::make_unique<RichTextController>(QStringLiteral("<mark>abc</mark>"));
  field = std::make_unique<RichTextField>(controller.get());
  field->show();
  select(0, 3);
  EXPECT_TRUE(field->toolbar()->isActive(TextAttribute::background));
  pressOnToolbar(TextAttribute::background);
  EXPECT_EQ(json(), QStringLiteral(R"j([{"insert":"abc\n"}])j"));
  EXPECT_TRUE(controller->isDirty());
}

TEST_F(FormattingToolbarTest, ARememberedSelectionPastTheEndOfAShortenedDocumentIsNotRestored) {
  // Selects "def" and then gives the selection up, so that 4 to 7 is the range the toolbar may
  // remember.
  select(4, 7);
  collapseAt(0);
  QTextCursor cursor(controller->document());
  cursor.setPosition(2);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();  // "ab": the remembered 4..7 is gone
  // The cursor stands inside "ab" without a selection, so underline has no existing text to act
  // on. A restored range would point past the end of the document.
  collapseAt(1);
  pressOnToolbar(TextAttribute::underline);
  EXPECT_EQ(json(), QStringLiteral(R"j([{"insert":"ab\n"}])j"));
}

TEST(RichTextController, ReadsBackHtmlAndTellsWhetherItChanged) {
  RichTextController blank(QStringLiteral("   "));
  // Blank content reads back as no value, not as an empty string, and does not count as a change.
  EXPECT_EQ(blank.toHtml(), std::nullopt);
  EXPECT_FALSE(blank.isDirty());

  RichTextController note(QStringLiteral("<p><b>bold</b> <a href=\"https://e.org\">link</a></p><p>two</p>"));
  EXPECT_EQ(note.toHtml(), QStringLiteral("<p><b>bold</b> <a href=\"https://e.org\">link</a></p><p>two</p>"));
  EXPECT_FALSE(note.isDirty());
  // A new cursor on a document starts at position 0, so this puts the x before "bold".
  QTextCursor(note.document()).insertText(QStringLiteral("x"));
  EXPECT_TRUE(note.isDirty());
}

TEST(RichTextController, StoredMarkupIsNeverInterpretedByTheEditor) {
  RichTextController note(QStringLiteral("<img src=x onerror=alert(1)><table><tr><td>cell</td></tr></table>"));
  EXPECT_EQ(note.document()->toPlainText(), QStringLiteral("cell"));
  // Qt keeps a table as a child frame of the root frame, so a count of zero proves that the markup
  // built no table and just its text was kept.
  EXPECT_EQ(note.document()->rootFrame()->childFrames().size(), 0);
}

TEST(RichTextController, RepliesAreEditedFromTheirHtmlOnlyWithoutMarkdown) {
  // "plain" has no markdown in it, so the stored HTML and its bold are used. In the second call
  // the markdown has formatting of its own and wins over the HTML.
  EXPECT_EQ(openReplyInRichEditor(QStringLiteral("plain"), QStringLiteral("<p><b>x</b></p>"))->toHtml(),
            QStringLiteral("<p><b>x</b></p>"));
  EXPECT_EQ(openReplyInRichEditor(QStringLiteral("**y** z"), QStringLiteral("<p><b>x</b></p>"))->toHtml(),
            QStringLiteral("<p><b>y</b> z</p>"));
}

} // namespace
} // namespace corvane
