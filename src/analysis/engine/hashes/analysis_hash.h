#pragma once

#include <QString>

namespace corvane {

// The first 8 hexadecimal digits, lower case, of the SHA-1 digest of the text's UTF-8 bytes.
QString analysisHash(const QString& text);

// Every run of whitespace becomes one space, and the text is trimmed.
QString collapseWhitespace(const QString& text);

// The comparable plain text of a detail or note: tags become spaces, the common entities are
// decoded and whitespace is collapsed. Markup beyond paragraphs, breaks, divisions and lists
// appends " \u0001formatted", so that adding formatting alone reads as a change.
QString detailHashText(const QString& html);

} // namespace corvane
