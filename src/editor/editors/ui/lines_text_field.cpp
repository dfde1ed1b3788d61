#include "editor/editors/ui/lines_text_field.h"

#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>

namespace corvane {

namespace {

// Style sheets select by the Qt class a widget derives from: a namespaced name never matches.
QString qtClassName(const QWidget* widget) {
  const QMetaObject* meta = widget->metaObject();
  while (meta->superClass() && QByteArray(meta->className()).contains("::")) meta = meta->superClass();
  return QString::fromLatin1(meta->className());
}

} // namespace

void outlineTextField(QWidget* field) {
  // The outline in the text colour, faint, so that it reads on light and dark surfaces alike.
  const QColor text = field->palette().color(QPalette::WindowText);
  const QString outline = QStringLiteral("rgba(%1, %2, %3, 90)").arg(text.red()).arg(text.green()).arg(text.blue());
  field->setStyleSheet(QStringLiteral("%1 { border: 1px solid %2; border-radius: 4px; padding: 6px; }"
                                      "%1:focus { border: 2px solid palette(highlight); padding: 5px; }")
                           .arg(qtClassName(field), outline));
}

LinesTextField::LinesTextField(const QString& text, Options options, QWidget* parent)
    : QPlainTextEdit(text, parent), options_(options) {
  outlineTextField(this);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  connect(this, &QPlainTextEdit::textChanged, this, &LinesTextField::fitHeight);
  fitHeight();
}

void LinesTextField::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (options_.enterSubmits && enter && !(event->modifiers() & Qt::ShiftModifier)) {
    emit submitted();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void LinesTextField::fitHeight() {
  // Wrapped lines count too, so a long one-line text grows the field as a typed
  // break would.
  int lines = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
  lines = std::clamp(lines, options_.minimumLines, options_.maximumLines);
  const int lineHeight = fontMetrics().lineSpacing();
  const QMargins margins = contentsMargins();
  setFixedHeight(lines * lineHeight + int(document()->documentMargin() * 2) + margins.top() + margins.bottom() + 14);
}

} // namespace corvane
