/*
 * Chooses between stored HTML and a fresh conversion of the text by two pattern tests.
 */
#include "view/reply_editor_html.h"

#include "view/markdown_to_app_html.h"

#include <QRegularExpression>

namespace corvane {

QString replyEditorHtml(const QString& text, const std::optional<QString>& storedHtml) {
  static const QRegularExpression formatting(QStringLiteral("</(b|i|u|s|mark)>"), QRegularExpression::CaseInsensitiveOption);
  // Headings and bullets count at a line start or right after a ">", bold and strike marks
  // anywhere.
  static const QRegularExpression markdown(QStringLiteral("\\*\\*|~~|(^|>)\\s*#{1,6}\\s|(^|>)\\s*\\*\\s"),
                                           QRegularExpression::MultilineOption);
  if (storedHtml && storedHtml->contains(formatting) && !text.contains(markdown)) return *storedHtml;
  return markdownToAppHtml(text);
}

} // namespace corvane
