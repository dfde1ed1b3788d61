#pragma once

#include <QString>

namespace corvane {

// Decodes "&nbsp;", "&lt;", "&gt;", "&quot;", "&#39;" and, last, "&amp;", so that an escaped
// entity comes out as written. Every other entity stays as text.
QString decodeHtmlEntities(const QString& text);

} // namespace corvane
