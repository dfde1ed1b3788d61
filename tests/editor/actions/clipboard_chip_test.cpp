/*
 * Follows the clipboard chip from an empty clipboard through a copied node to its cancel button.
 * The chip is never told to show or hide: it reacts to changes of the clipboard it was given.
 */
#include "editor/actions/ui/clipboard_chip.h"
#include "editor/actions/editor_clipboard.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ClipboardChipTest, InsideAMapTellsWhatWasCopiedAndCutsALongTextWithAnEllipsis) {
  EditorClipboard clipboard;
  QWidget screen;
  ClipboardChip chip(clipboard, true, &screen);
  screen.resize(1000, 200);
  screen.show();
  EXPECT_FALSE(chip.isVisible());

  clipboard.hold({ClipboardMode::copy, "m", "s", "n", QStringLiteral("Risks")});
  EXPECT_TRUE(chip.isVisible());
  EXPECT_EQ(chip.text(), QString::fromUtf8("Copied \"Risks\" — select a node and press Paste"));
  const auto* shown = chip.findChild<QLabel*>(QStringLiteral("clipboard_chip_text"));
  // One line's width is just enough for the whole text; half of it below forces the cut.
  // chip.text() stays the full text, and only the label is shortened.
  chip.resize(chip.oneLineWidth(), chip.sizeHint().height());
  EXPECT_EQ(shown->text(), chip.text());
  chip.resize(chip.oneLineWidth() / 2, chip.sizeHint().height());
  EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << shown->text().toStdString();
  EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->width());

  // Cancel empties the clipboard, and that hides the chip.
  chip.findChild<QPushButton*>(QStringLiteral("clipboard_chip_cancel"))->click();
  EXPECT_FALSE(clipboard.heldValue());
  EXPECT_FALSE(chip.isVisible());
}

} // namespace
} // namespace corvane
