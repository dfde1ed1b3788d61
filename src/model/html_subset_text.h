#pragma once

#include <QString>

#include <optional>

namespace corvane {

// Plain text of a note or detail in the application's HTML subset: breaks, closing paragraphs,
// divisions and list items end a line (a space in single-line form), other tags go, the five
// entities are decoded ("&amp;" last, so an escaped entity reads as written), runs of three or
// more line breaks become two (not in single-line form), and the result is trimmed.
QString htmlToPlainText(const QString& html, bool singleLine = false);

// The five entities of the subset decoded, "&amp;" last, so an escaped entity reads as written.
QString decodeHtmlEntities(QString text);

// "&" first, then "<", ">" and the double quote.
QString escapeHtmlText(const QString& text);

// The existing HTML (nothing when none) followed by the text as an escaped paragraph.
QString appendHtmlParagraph(const std::optional<QString>& html, const QString& text);

// "&" first, then "<" and ">": for text between tags, where a double quote needs no escape.
QString escapeHtmlTextContent(const QString& text);

} // namespace corvane
