/*
 * Sets up a read-only text view whose fixed height follows its screen, computed at construction
 * and again on each show event.
 */
#include "app/frame/error_details_block.h"

#include <QFontDatabase>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace corvane {

ErrorDetailsBlock::ErrorDetailsBlock(const QString& details, QWidget* parent) : QPlainTextEdit(details, parent) {
  setObjectName(QStringLiteral("error-details"));
  setReadOnly(true);
  // Has to follow setReadOnly, which resets these flags itself and would drop the keyboard
  // selection.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(11);
  setFont(mono);
  setFixedHeight(heightFor(screen() ? screen()->geometry().height() : 0));
}

int ErrorDetailsBlock::heightFor(int screenHeight) {
  // A height of 1080 gives 324, cut to 220; 600 gives 180; the 0 passed when there is no screen
  // gives 96.
  return std::clamp(int(std::lround(screenHeight * 0.3)), 96, 220);
}

void ErrorDetailsBlock::showEvent(QShowEvent* event) {
  // The window may have moved to another screen since the block was made.
  if (screen()) setFixedHeight(heightFor(screen()->geometry().height()));
  QPlainTextEdit::showEvent(event);
}

} // namespace corvane
