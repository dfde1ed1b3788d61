/*
 * Turns off Qt's guessing of markup: labels are fixed to plain text, tooltips get their special
 * characters escaped.
 */
#include "app/frame/plain_text.h"

#include <QLabel>
#include <QTextDocument>

namespace corvane {

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString plainToolTip(const QString& text) {
  return text.isEmpty() ? QString() : Qt::convertFromPlainText(text);
}

} // namespace corvane
