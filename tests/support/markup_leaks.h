#pragma once

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>

namespace corvane::test {

// What a tooltip of `tip` shows: Qt renders it as rich text whenever it looks like markup.
inline QString shownToolTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument rendered;
  rendered.setHtml(tip);
  return rendered.toPlainText();
}

// Every widget alive that would read one of `texts` as markup: a label holding it without the
// plain format, or a tooltip holding it (as written or escaped) that does not show it as written.
inline QStringList markupLeaks(const QStringList& texts) {
  QStringList leaks;
  for (QWidget* widget : QApplication::allWidgets()) {
    const QString name = QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
    const QString tip = widget->toolTip();
    const QString shownTip = shownToolTip(tip);
    for (const QString& text : texts) {
      if (auto* label = qobject_cast<QLabel*>(widget);
          label && label->text().contains(text) && label->textFormat() != Qt::PlainText)
        leaks << name + QStringLiteral(" label: ") + label->text();
      const bool holds = tip.contains(text) || tip.contains(text.toHtmlEscaped()) || shownTip.contains(text);
      if (holds && !shownTip.contains(text)) leaks << name + QStringLiteral(" tooltip: ") + tip;
    }
  }
  leaks.removeDuplicates();  // a widget holding several of the texts is named once
  return leaks;
}

} // namespace corvane::test
