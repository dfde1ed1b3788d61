/*
 * Builds the pieces that the export dialogs share: the warning box, the sheet rows, the
 * acknowledgement box, text lines and the padlock. Rows and check boxes report user input through
 * the callback they were given and leave it to the dialog to act on it. exportDialogBody stacks a
 * warning and a line for the dialog to extend. The free functions return widgets without a parent,
 * so the caller has to place each one in a layout or under a parent.
 */
#include "interchange/ui/export_widgets.h"

#include "app/frame/buttons.h"
#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Lightness runs from 0 to 255: a white window (255) gets the pale tint, a window of lightness 32
// the dark one. warningEdge uses the same threshold, so fill and border switch together.
QColor warningTint(const QPalette& palette) {
  const bool dark = palette.color(QPalette::Window).lightness() < 128;
  return dark ? QColor(0x4A, 0x3B, 0x12) : QColor(0xFF, 0xF4, 0xD6);
}

QColor warningEdge(const QPalette& palette) {
  const bool dark = palette.color(QPalette::Window).lightness() < 128;
  return dark ? QColor(0x8A, 0x6D, 0x1F) : QColor(0xE8, 0xC3, 0x5A);
}

QLabel* wrappingLabel(const QString& text) {
  auto* label = plainLabel(text);
  label->setWordWrap(true);
  return label;
}

} // namespace

PlainTextWarning::PlainTextWarning(const QString& title, const QString& body, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("export_plain_text_warning"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(4);
  auto* heading = wrappingLabel(title);
  QFont font = heading->font();
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  column->addWidget(heading);
  column->addWidget(wrappingLabel(body));
  setAccessibleName(title);
  setAccessibleDescription(body);
}

void PlainTextWarning::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A dialog sized from its size hints gives the box the height of its unwrapped text; once the
  // width is known, the wrapped text asks for its full height.
  const int needed = heightForWidth(width());
  // The minimum only grows, which ends the recursion: raising it can cause another resize, and
  // that one returns here because the need is already met. A box that once needed 96 pixels keeps
  // them when it is widened.
  if (needed <= minimumHeight()) return;
  setMinimumHeight(needed);
  // The dialog grows to make room instead of squeezing the lines below.
  QTimer::singleShot(0, window(), [window = QPointer<QWidget>(window())] {
    // Runs on the next turn of the event loop, when the window may be gone. The height never
    // shrinks: with a hint of 340, a window of 300 grows to 340 and one of 400 stays.
    if (window) window->resize(window->width(), std::max(window->height(), window->sizeHint().height()));
  });
}

void PlainTextWarning::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(warningEdge(palette()), 1));
  painter.setBrush(warningTint(palette()));
  // A pen one pixel wide is centred on its path, so the half-pixel inset puts the line on whole
  // pixels inside the widget instead of clipping half of it.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

SheetChoiceRow::SheetChoiceRow(const QString& sheetId, const QString& title, bool selected, std::function<void()> onTap,
                               QWidget* parent)
    : QRadioButton(title, parent) {
  setObjectName(QStringLiteral("export_sheet_") + sheetId);
  // The dialog decides which row is selected; the rows do not switch each other.
  setAutoExclusive(false);
  setChecked(selected);
  connect(this, &QRadioButton::clicked, this, [this, onTap = std::move(onTap)] {
    // Without auto-exclusion a click on a selected radio button would clear it, so the mark is set
    // again. setChecked does not emit clicked, so this does not loop. Clearing the previously
    // selected row is left to onTap.
    setChecked(true);
    if (onTap) onTap();
  });
}

QCheckBox* acknowledgementBox(const QString& text, const QString& objectName, std::function<void(bool)> changed) {
  auto* box = new QCheckBox(text);
  box->setObjectName(objectName);
  QObject::connect(box, &QCheckBox::toggled, box, [changed = std::move(changed)](bool checked) { changed(checked); });
  return box;
}

QLabel* plainLine(const QString& text, const QString& objectName, bool error) {
  auto* label = wrappingLabel(text);
  label->setObjectName(objectName);
  if (error) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, errorColor(palette));
    label->setPalette(palette);
  }
  return label;
}

QWidget* exportDialogBody(const QString& warningTitle, const QString& warningBody, const QString& line) {
  auto* body = new QWidget;
  body->setMinimumWidth(420);
  body->setMaximumWidth(520);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new PlainTextWarning(warningTitle, warningBody));
  column->addWidget(plainLine(line));
  return body;
}

QWidget* openPadlockIcon() {
  auto* icon = new QLabel;
  const QIcon padlock = lineIcon(
      [](QPainter& painter) {
        painter.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        QPainterPath shackle;  // swung open: the right leg lifted off the body
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 8);
        // Angles count anticlockwise from the right, so starting at 180 and sweeping -180 goes
        // from (8, 8) over the top to (16, 8). The right leg then stops at 9, two units above the
        // body's top edge at 11.
        shackle.arcTo(QRectF(8, 4, 8, 8), 180, -180);
        shackle.lineTo(16, 9);
        painter.drawPath(shackle);
      },
      icon->palette());
  icon->setPixmap(padlock.pixmap(24, 24));
  return icon;
}

} // namespace corvane
