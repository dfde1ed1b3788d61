#pragma once

#include <QString>

namespace corvane {

// Pulls content that a model indented more than three columns past its list item back to the
// item's content column, so that it stays part of the item instead of becoming a code block.
// Fenced code is copied unchanged.
QString normaliseMarkdownLists(const QString& text);

} // namespace corvane
