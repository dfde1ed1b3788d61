/*
 * Opens each node dialog over a real window, acts on it as a user would and checks the value its
 * coroutine returns. A test hands run() an opener and a callback; run() waits for the dialog,
 * passes it to the callback and then awaits the task. The callback has to close the dialog by a
 * button or a key, because the task finishes with it. An empty optional means nothing is to be
 * changed, which is different from an empty text.
 */
#include "editor/editors/ui/node_edit_dialogs.h"
#include "editor/editors/ui/node_field_dialog.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "view/ui/rich_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

using Opener = std::function<QCoro::Task<std::optional<QString>>(QWidget*)>;

// Opens a dialog over a shown window, lets `act` work on it as a user would,
// and returns what the dialog gave back.
class NodeEditDialogsTest : public ::testing::Test {
 protected:
  NodeEditDialogsTest() {
    window.resize(900, 700);
    window.show();
  }

  // Returns the dialog's answer. The checks inside are EXPECT, since gtest's ASSERT can't be used
  // in a function that returns a value.
  std::optional<QString> run(const Opener& open, const std::function<void(NodeFieldDialog&)>& act) {
    QCoro::Task<std::optional<QString>> task = open(&window);
    NodeFieldDialog* dialog = nullptr;
    // The condition stores the dialog it finds, so the pointer is set when the wait succeeds and
    // null when it times out.
    EXPECT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<NodeFieldDialog*>()) != nullptr; }));
    if (dialog) act(*dialog);
    std::optional<QString> result = test::awaitTask(std::move(task));
    // The closed dialog goes now, so that the next run finds only its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Shows that a closed dialog deletes itself and doesn't pile up in the window.
    EXPECT_EQ(window.findChild<NodeFieldDialog*>(), nullptr);
    return result;
  }

  // The click runs its handlers before it returns, so the dialog may already be closed afterwards.
  static void press(NodeFieldDialog& dialog, const char* name) {
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
  }
  static QString title(NodeFieldDialog& dialog) { return dialog.findChild<QLabel*>("dialog_title")->text(); }
  // The dialogs share the object name node_edit_field for different widgets: a plain text edit
  // here, a rich field below and a line edit for links. Asking for the wrong type gives null.
  static QPlainTextEdit* lines(NodeFieldDialog& dialog) { return dialog.findChild<QPlainTextEdit*>("node_edit_field"); }
  static QTextEdit* rich(NodeFieldDialog& dialog) {
    return dialog.findChild<RichTextField*>("node_edit_field")->editor();
  }

  QWidget window;
};

TEST_F(NodeEditDialogsTest, EachDialogHasItsTitleAndConfirmLabelAndCancelReturnsNothing) {
  struct Case {
    Opener open;
    QString title;
    QString confirm;
  };
  // The note's title depends on its content, and blanks alone count as none: "  " gives "Add
  // note", "<p>x</p>" gives "Edit note". The details dialog says "Edit details" even when empty.
  const std::vector<Case> cases = {
      {[](QWidget* p) { return editNodeText(p, "Topic"); }, "Node text", "OK"},
      {[](QWidget* p) { return editNodeNote(p, ""); }, "Add note", "Save note"},
      {[](QWidget* p) { return editNodeNote(p, "  "); }, "Add note", "Save note"},
      {[](QWidget* p) { return editNodeNote(p, "<p>x</p>"); }, "Edit note", "Save note"},
      {[](QWidget* p) { return editNodeDetails(p, ""); }, "Edit details", "Save details"},
      {[](QWidget* p) { return editNodeLink(p, ""); }, "Edit link", "Save link"},
      {[](QWidget* p) { return editNodeTags(p, "a, b"); }, "Edit tags", "Save tags"},
      {[](QWidget* p) { return editNodeAttributes(p, "k: v"); }, "Edit attributes", "Save attributes"},
  };
  for (const Case& c : cases) {
    // The callback runs inside run(), while `c` is still alive, so capturing by reference is
    // enough.
    const auto result = run(c.open, [&](NodeFieldDialog& dialog) {
      EXPECT_EQ(title(dialog), c.title);
      EXPECT_EQ(dialog.findChild<QPushButton*>("node_edit_confirm")->text(), c.confirm);
      EXPECT_EQ(dialog.findChild<QPushButton*>("node_edit_cancel")->text(), "Cancel");
      press(dialog, "node_edit_cancel");
    });
    EXPECT_EQ(result, std::nullopt) << c.title.toStdString();
  }
}

TEST_F(NodeEditDialogsTest, PlainDialogsReturnTheTextAsTyped) {
  EXPECT_EQ(run([](QWidget* p) { return editNodeLink(p, ""); },
                [](NodeFieldDialog& dialog) {
                  // The blanks around the address must come back too: the dialog doesn't trim, so
                  // that is left to the caller.
                  dialog.findChild<QLineEdit*>("node_edit_field")->setText("  https://example.com  ");
                  press(dialog, "node_edit_confirm");
                }),
            "  https://example.com  ");
  EXPECT_EQ(run([](QWidget* p) { return editNodeTags(p, "a, b"); },
                [](NodeFieldDialog& dialog) {
                  EXPECT_EQ(lines(dialog)->toPlainText(), "a, b");
                  // Neither the line break nor the uneven blanks around the commas are tidied up.
                  lines(dialog)->setPlainText("a,\n b ,c");
                  press(dialog, "node_edit_confirm");
                }),
            "a,\n b ,c");
  // Escape is a cancel.
  EXPECT_EQ(run([](QWidget* p) { return editNodeAttributes(p, "k: v"); },
                [](NodeFieldDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }),
            std::nullopt);
}

TEST_F(NodeEditDialogsTest, EnterSubmitsTheNodeTextWhileShiftEnterBreaksTheLine) {
  const auto result = run([](QWidget* p) { return editNodeText(p, ""); },
                          [](NodeFieldDialog& dialog) {
                            QPlainTextEdit* field = lines(dialog);
                            EXPECT_TRUE(field->toPlainText().isEmpty());
                            QTest::keyClicks(field, "one");
                            // Shift keeps the dialog open and adds a line break, which comes back
                            // as "\n".
                            QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
                            QTest::keyClicks(field, "two");
                            // No button is pressed after this: the key itself has to confirm the
                            // dialog, or the task would never finish.
                            QTest::keyClick(field, Qt::Key_Return);
                          });
  EXPECT_EQ(result, "one\ntwo");
}

TEST_F(NodeEditDialogsTest, RichDialogsReturnHtmlOnlyWhenTheDocumentChanged) {
  // Untouched: nothing, exactly like Cancel.
  EXPECT_EQ(run([](QWidget* p) { return editNodeNote(p, ""); },
                [](NodeFieldDialog& dialog) { press(dialog, "node_edit_confirm"); }),
            std::nullopt);
  EXPECT_EQ(run([](QWidget* p) { return editNodeDetails(p, "<p>kept</p>"); },
                [](NodeFieldDialog& dialog) { press(dialog, "node_edit_confirm"); }),
            std::nullopt);
  // Emptied on purpose: an empty text, which the caller reads as "no note".
  EXPECT_EQ(run([](QWidget* p) { return editNodeNote(p, "<p>old</p>"); },
                [](NodeFieldDialog& dialog) {
                  // Deleting everything is a change, so the answer is present but empty. An empty
                  // optional, as in the untouched cases above, would not equal QString().
                  rich(dialog)->selectAll();
                  QTest::keyClick(rich(dialog), Qt::Key_Delete);
                  press(dialog, "node_edit_confirm");
                }),
            QString());
  const auto typed = run([](QWidget* p) { return editNodeDetails(p, ""); },
                         [](NodeFieldDialog& dialog) {
                           EXPECT_EQ(rich(dialog)->placeholderText(), "Write details for this node...");
                           QTest::keyClicks(rich(dialog), "fresh");
                           press(dialog, "node_edit_confirm");
                         });
  // Stops the test here when nothing came back, before the value is used.
  ASSERT_TRUE(typed.has_value());
  // Looks for the typed word alone, because the answer is HTML with markup around it.
  EXPECT_TRUE(typed->contains("fresh")) << typed->toStdString();
}

} // namespace
} // namespace corvane
