/*
 * Draws a wrapped label in a tone taken from its parent's palette and remembers the heights it has
 * measured. changeEvent() serves both: it drops the heights when the font, style or margins
 * change, and applies the tone again when the palette or parent does. A new text does not arrive
 * there, so heightForWidth() compares the text itself.
 */
#include "analysis/runs/setup/ui/tone_label.h"

#include "app/frame/buttons.h"

#include <QApplication>
#include <QEvent>

namespace corvane {

ToneLabel::ToneLabel(const QString& text, const QString& objectName, Tone tone, QWidget* parent)
    : QLabel(parent), tone_(tone) {
  setTextFormat(Qt::PlainText);
  setText(text);
  setObjectName(objectName);
  setWordWrap(true);
  applyTone();
}

void ToneLabel::setTone(Tone tone) {
  if (tone == tone_) return;
  tone_ = tone;
  applyTone();
}

void ToneLabel::setSmall() {
  QFont small = font();
  // Scales the current size, so a second call shrinks it again: 10 pt gives 9, then 8.1.
  small.setPointSizeF(small.pointSizeF() * 0.9);
  setFont(small);
}

int ToneLabel::heightForWidth(int width) const {
  if (measuredText_ != text() || measuredWrap_ != wordWrap()) {
    measuredText_ = text();
    measuredWrap_ = wordWrap();
    heights_.clear();
  }
  for (const auto& [measured, height] : heights_)
    if (measured == width) return height;
  // A pass asks at a few widths (the minimum and the one given); more are not worth keeping.
  if (heights_.size() >= 4) heights_.removeFirst();
  const int height = QLabel::heightForWidth(width);
  heights_.append({width, height});
  return height;
}

void ToneLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  const QEvent::Type type = event->type();
  if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::ContentsRectChange) heights_.clear();
  if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !applying_) applyTone();
}

void ToneLabel::applyTone() {
  // The tone is drawn over the palette the label inherits, so a theme change re-applies it.
  const QPalette inherited = parentWidget() ? parentWidget()->palette() : QApplication::palette();
  // Starts from the label's own palette, so roles other than WindowText stay as they are.
  QPalette colours = palette();
  switch (tone_) {
    case Tone::plain: colours.setColor(QPalette::WindowText, inherited.color(QPalette::WindowText)); break;
    case Tone::muted: colours.setColor(QPalette::WindowText, inherited.color(QPalette::PlaceholderText)); break;
    case Tone::error: colours.setColor(QPalette::WindowText, errorColor(inherited)); break;
  }
  // setPalette() sends PaletteChange to changeEvent() before it returns; without the flag that
  // would call applyTone() again.
  applying_ = true;
  setPalette(colours);
  applying_ = false;
}

} // namespace corvane
