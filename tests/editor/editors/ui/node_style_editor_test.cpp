/*
 * Drives the node style editor through the editNodeStyle coroutine, both as a dialog and as a
 * sheet at the bottom of the window. `run` starts the task, lets a callback work on the open
 * editor and then waits for the result, so every callback must end by closing the editor or the
 * wait has nothing to finish it. Applying yields the edited style, and every other way out yields
 * nothing. `inPicker` nests the same pattern for the colour picker that a colour row opens.
 */
#include "editor/editors/ui/node_style_editor.h"
#include "editor/editors/ui/color_picker_dialog.h"
#include "editor/editors/ui/color_row.h"
#include "editor/editors/ui/color_swatch.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

// Holds the shown parent window. Its size matters: the sheet tests work out the expected heights
// as fractions of it.
class NodeStyleEditorTest : public ::testing::Test {
 protected:
  NodeStyleEditorTest() {
    window.resize(900, 700);
    window.show();
  }

  std::optional<NodeStyle> run(const NodeStyle& style, const std::function<void(NodeStyleEditor&)>& act,
                               bool asDialog = true) {
    QCoro::Task<std::optional<NodeStyle>> task = editNodeStyle(&window, style, asDialog);
    // The coroutine runs up to its first suspension within the call above, so the editor is
    // already a child of the window here.
    NodeStyleEditor* editor = window.findChild<NodeStyleEditor*>();
    // An ASSERT needs a function returning void, so a missing editor is only recorded here and the
    // callback is skipped.
    EXPECT_NE(editor, nullptr);
    if (editor) act(*editor);
    std::optional<NodeStyle> result = test::awaitTask(std::move(task));
    // Drops the closed editor, so that a second run in the same test does not find it in place of
    // the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
  }

  // The label is part of the object name and must match its case: "Border" finds
  // "style_color_row_Border".
  static ColorRow* row(NodeStyleEditor& editor, const char* label) {
    return editor.findChild<ColorRow*>(QStringLiteral("style_color_row_") + QLatin1String(label));
  }
  static QString rowText(ColorRow* row) { return row->findChild<QLabel*>("color_row_text")->text(); }
  static bool resetShown(ColorRow* row) { return !row->findChild<QToolButton*>("color_row_reset")->isHidden(); }

  // Taps the row's swatch and lets `act` work on the picker it opens.
  static void inPicker(ColorRow* row, const std::function<void(ColorPickerDialog&)>& act) {
    // The picker opens as a child of the row's window some time after the click, so it is polled
    // for. `act` has to close it by a button or by reject, because the helper returns normally
    // only once the picker is gone.
    row->swatch()->click();
    ColorPickerDialog* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (picker = row->window()->findChild<ColorPickerDialog*>()) != nullptr; }));
    act(*picker);
    ASSERT_TRUE(test::waitUntil([&] {
      // A closed picker counts as a child until its deferred delete is delivered, so each poll
      // delivers those events first.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return row->window()->findChild<ColorPickerDialog*>() == nullptr;
    }));
  }
  static void press(QWidget& dialog, const char* name) {
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
  }

  QWidget window;
};

TEST_F(NodeStyleEditorTest, ApplyingAHalfTransparentColourWritesItWithoutAlpha) {
  NodeStyle style;
  // Qt reads eight digits as alpha first: 80 is the alpha and FF0000 the red. Applying the picker
  // without touching anything is enough to turn the field into "#FF0000", while merely opening the
  // editor leaves the text as stored.
  style.borderColor = QStringLiteral("#80FF0000");
  const auto result = run(style, [](NodeStyleEditor& editor) {
    ColorRow* border = row(editor, "Border");
    ASSERT_TRUE(border->swatch()->color().has_value());
    EXPECT_EQ(border->swatch()->color()->alpha(), 0x80);
    EXPECT_EQ(rowText(border), "#80FF0000");
    inPicker(border, [](ColorPickerDialog& picker) {
      EXPECT_EQ(picker.findChild<QLabel*>("dialog_title")->text(), "Border color");
      press(picker, "color_picker_apply");
    });
    EXPECT_EQ(rowText(border), "#FF0000");
    press(editor, "node_style_apply");
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->borderColor, "#FF0000");
}

TEST_F(NodeStyleEditorTest, UnreadableColoursShowBlockedAndDefaultOrResetClearTheField) {
  NodeStyle style;
  // Qt would accept this word as a colour name, but the editor does not: the swatch has no colour,
  // while the row still shows the text and offers the reset.
  style.backgroundColor = QStringLiteral("red");
  style.color = QStringLiteral("#112233");
  style.borderColor = QStringLiteral("#445566");
  const auto result = run(style, [](NodeStyleEditor& editor) {
    ColorRow* background = row(editor, "Background");
    EXPECT_FALSE(background->swatch()->color().has_value()) << "a word is no colour";
    EXPECT_EQ(rowText(background), "red");
    EXPECT_TRUE(resetShown(background));
    inPicker(background, [](ColorPickerDialog& picker) {
      // With no readable colour to start from, the picker begins at this one. Cancelling must not
      // write it to the field.
      EXPECT_EQ(colorText(picker.picked()), "#2196F3");
      press(picker, "color_picker_cancel");
    });
    EXPECT_EQ(rowText(background), "red") << "Cancel leaves the field";

    ColorRow* text = row(editor, "Text");
    inPicker(text, [](ColorPickerDialog& picker) {
      // A colour is chosen before the dismissal, so the unchanged row text shows that a choice
      // counts only once it is applied.
      picker.findChild<ColorSwatch*>("color_swatch_#E91E63")->click();
      picker.reject(); // dismissed without a button: nothing changes
    });
    EXPECT_EQ(rowText(text), "#112233");
    // The default button empties the field, and the row then hides its reset, as there is nothing
    // left to clear.
    inPicker(text, [](ColorPickerDialog& picker) { press(picker, "color_picker_default"); });
    EXPECT_EQ(rowText(text), "default");
    EXPECT_FALSE(resetShown(text));

    ColorRow* border = row(editor, "Border");
    border->findChild<QToolButton*>("color_row_reset")->click();
    EXPECT_EQ(rowText(border), "default");
    EXPECT_FALSE(resetShown(border));
    press(editor, "node_style_apply");
  });
  ASSERT_TRUE(result.has_value());
  // The unreadable text comes back as it was, since nothing applied to that row, while both
  // cleared colours come back as unset and not as empty texts.
  EXPECT_EQ(result->backgroundColor, "red");
  EXPECT_EQ(result->color, std::nullopt);
  EXPECT_EQ(result->borderColor, std::nullopt);
}

TEST_F(NodeStyleEditorTest, ControlsChangeOneFieldAndUntouchedValuesComeBackUnchanged) {
  NodeStyle style;
  style.shape = NodeShape::callout;
  style.fontSize = 15;
  style.borderWidth = 2.5;
  style.fontFamily = QStringLiteral("Serif");
  style.underline = true;
  const auto untouched = run(style, [](NodeStyleEditor& editor) {
    for (auto* chip : editor.findChildren<QToolButton*>(QRegularExpression("^style_shape_")))
      EXPECT_FALSE(chip->isChecked()) << chip->objectName().toStdString();
    EXPECT_EQ(editor.findChild<QComboBox*>("style_font_size")->currentText(), "13");
    EXPECT_EQ(editor.findChild<QComboBox*>("style_border_width")->currentText(), "1.0px");
    press(editor, "node_style_apply");
  });
  EXPECT_EQ(untouched, style);

  const auto edited = run(style, [](NodeStyleEditor& editor) {
    editor.findChild<QToolButton*>("style_shape_hexagon")->click();
    editor.findChild<QToolButton*>("style_bold")->click();
    auto* size = editor.findChild<QComboBox*>("style_font_size");
    // Changing a combo box from code does not emit `activated`, which Qt reserves for a choice by
    // the user, so the signal is sent by hand with the index of the wanted entry.
    emit size->activated(size->findText("24"));
    auto* dash = editor.findChild<QComboBox*>("style_border_dash");
    emit dash->activated(dash->findText("closeDots"));
    EXPECT_TRUE(editor.findChild<QToolButton*>("style_shape_hexagon")->isChecked());
    press(editor, "node_style_apply");
  });
  // Starts from the full original, so the comparison also proves that the font family, underline
  // and the 2.5 border width survive the four edits.
  NodeStyle expected = style;
  expected.shape = NodeShape::hexagon;
  expected.bold = true;
  expected.fontSize = 24;
  expected.borderDash = DashPattern::closeDots;
  EXPECT_EQ(edited, expected);
}

TEST_F(NodeStyleEditorTest, CancelCloseAndADismissedSheetReturnNothing) {
  // Each way out is tried after a real edit, so an empty result means that the change was dropped
  // and not that there was none.
  const auto change = [](NodeStyleEditor& editor) { editor.findChild<QToolButton*>("style_italic")->click(); };
  EXPECT_EQ(run({},
                [&](NodeStyleEditor& editor) {
                  change(editor);
                  press(editor, "node_style_cancel");
                }),
            std::nullopt);
  EXPECT_EQ(run({},
                [&](NodeStyleEditor& editor) {
                  change(editor);
                  editor.findChild<QToolButton*>("dialog_close")->click();
                }),
            std::nullopt);
  EXPECT_EQ(run(
                {},
                [&](NodeStyleEditor& editor) {
                  EXPECT_EQ(editor.findChild<QToolButton*>("dialog_close"), nullptr) << "a sheet has no close button";
                  EXPECT_NE(editor.findChild<QWidget*>("sheet_drag_handle"), nullptr);
                  EXPECT_EQ(editor.width(), 900);
                  // 0.62 of 700 is 434, with one pixel allowed for rounding.
                  EXPECT_NEAR(editor.height(), 0.62 * 700, 1);
                  change(editor);
                  QTest::keyClick(&editor, Qt::Key_Escape);
                },
                false),
            std::nullopt);
}

TEST_F(NodeStyleEditorTest, TheDividerUnderTheTitleAppearsOnceTheBodyIsScrolled) {
  for (const bool asDialog : {true, false}) {
    run(
        {},
        [&](NodeStyleEditor& editor) {
          // The minimum height would otherwise stop the resize before 260, and the body might then
          // fit without scrolling.
          editor.setMinimumHeight(0);
          editor.resize(editor.width(), 260);
          QApplication::processEvents();
          QScrollBar* bar = editor.findChild<QScrollArea*>("node_style_scroll")->verticalScrollBar();
          ASSERT_GT(bar->maximum(), 0) << "the body must be taller than its place";
          auto* divider = editor.findChild<QFrame*>("scroll_edge_divider");
          ASSERT_NE(divider, nullptr);
          EXPECT_TRUE(divider->isHidden()) << "at the top, dialog " << asDialog;
          bar->setValue(30);
          EXPECT_FALSE(divider->isHidden()) << "scrolled, dialog " << asDialog;
          press(editor, "node_style_cancel");
        },
        asDialog);
  }
}

// Sends a left-button press, moves and release to `target` at `local`, as a pointer drag does.
void dragVertically(QWidget* target, QPoint local, const QList<int>& moves) {
  // The global position is worked out anew for every event from where the target is at that
  // moment, because the sheet may have moved it since the last one.
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  send(QEvent::MouseButtonPress, local, Qt::LeftButton);
  // Each entry is a step from the previous position, negative for up: from y 4, {-100, -100} goes
  // to -96 and then to -196.
  for (int dy : moves) {
    local.ry() += dy;
    send(QEvent::MouseMove, local, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, local, Qt::NoButton);
}

TEST_F(NodeStyleEditorTest, DraggingTheSheetsContentMovesTheSheetFirstAndThenTheContent) {
  // With a window 400 high the sheet starts at 248 and may reach 360. Dragging up 50 gives 298; of
  // the next 200, the sheet takes 62 and the rest goes to the content, as far as it can scroll.
  window.resize(900, 400);
  run(
      {},
      [&](NodeStyleEditor& editor) {
        QScrollArea* scroll = editor.findChild<QScrollArea*>("node_style_scroll");
        QScrollBar* bar = scroll->verticalScrollBar();
        QWidget* body = scroll->widget();
        const QPoint empty(body->width() - 4, 4);  // beside the first heading, where no control is
        ASSERT_EQ(editor.height(), int(0.62 * 400));

        dragVertically(body, empty, {-50});
        EXPECT_EQ(editor.height(), int(0.62 * 400) + 50) << "up: the sheet grows";
        EXPECT_EQ(bar->value(), 0);

        dragVertically(body, empty, {-100, -100});
        // Lets the layout settle at the new height, since the scroll bar's maximum is read next.
        QApplication::processEvents();
        EXPECT_EQ(editor.height(), int(0.9 * 400)) << "no higher than 0.9 of the window";
        ASSERT_GT(bar->maximum(), 0) << "the body must be taller than the highest sheet";
        const int scrolled = bar->value();
        EXPECT_GT(scrolled, 0) << "what the sheet could not take scrolls the content";

        // Going down, the first `scrolled` pixels bring the content back to its top and the
        // remaining 40 lower the sheet from 360 to 320.
        dragVertically(body, empty, {scrolled + 40});
        EXPECT_EQ(bar->value(), 0) << "down: the content goes back to its top first";
        EXPECT_EQ(editor.height(), int(0.9 * 400) - 40) << "and then the sheet lowers";

        dragVertically(body, empty, {400});
        EXPECT_EQ(editor.height(), std::max(int(0.3 * 400), editor.minimumSizeHint().height()))
            << "no lower than 0.3 of the window, nor than its title and actions need";
        EXPECT_EQ(editor.geometry().bottom(), window.geometry().bottom()) << "the bottom edge stays";

        QTest::mouseClick(editor.findChild<QToolButton*>("style_italic"), Qt::LeftButton);
        EXPECT_TRUE(editor.workingStyle().italic) << "a press on a control stays with the control";
        press(editor, "node_style_cancel");
      },
      false);
}

} // namespace
} // namespace corvane
