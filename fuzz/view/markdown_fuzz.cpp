// Markdown from a model's reply or the update feed's release notes: parsed to the views' tree with
// the math syntaxes, and converted to the application's HTML subset as a note stores it.
#include "view/markdown_to_app_html.h"
#include "view/math_markdown.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString markdown = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const corvane::MarkdownNode tree = corvane::parseMathMarkdown(markdown);
  (void)corvane::plainContent(tree);
  (void)corvane::parseInlineMathMarkdown(markdown);
  (void)corvane::markdownToAppHtml(markdown);
  return 0;
}
