#pragma once

#include <QString>

namespace corvane {

// An AI reply in markdown as the application's HTML subset, so it can be stored as a note or
// edited: headings become bold paragraphs, list items bullet paragraphs, code plain escaped
// text; links keep only allowed schemes; formulas reach the HTML exactly as written.
QString markdownToAppHtml(const QString& markdown);

} // namespace corvane
