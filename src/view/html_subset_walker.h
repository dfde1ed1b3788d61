#pragma once

#include "view/text_attributes.h"

#include <QString>

#include <functional>

namespace corvane {

// One pass over the application's HTML subset. Text between tags arrives entity-decoded with the
// attributes in force; `br` (either form) and the closing `p`, `div` and `li` arrive as line
// breaks. Opening tags set their attribute and closing tags remove it without counting, so a
// closing tag ends the attribute even when it was opened twice. A link is taken only when its
// href has an allowed scheme; unknown tags are ignored.
struct HtmlSubsetVisitor {
  std::function<void(const QString& text, const TextAttributes& attributes)> text;
  std::function<void()> lineBreak;
};

void walkHtmlSubset(const QString& html, const HtmlSubsetVisitor& visitor);

} // namespace corvane
