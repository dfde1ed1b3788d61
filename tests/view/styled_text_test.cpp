/*
 * Checks how note HTML and Markdown are split into styled spans, which of those spans get a link
 * target, and how math is marked.
 */
#include "view/inline_spans.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(StyledText, NoteSpansFollowTheTagsAndKeepTheirSpaces) {
  const StyledSpans spans = htmlToStyledText(QStringLiteral("<p><b>bold </b>plain **strong**</p><p>x</p><p> </p>"));
  // Asserted, not expected, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(spans.size(), 5);
  EXPECT_EQ(spans[0].text, QStringLiteral("bold "));
  EXPECT_TRUE(spans[0].style.bold);
  EXPECT_EQ(spans[1].text, QStringLiteral("plain "));
  EXPECT_FALSE(spans[1].style.bold);
  EXPECT_EQ(spans[2].text, QStringLiteral("strong"));
  EXPECT_TRUE(spans[2].style.bold);
  EXPECT_EQ(spans[3].text, QStringLiteral("\n"));
  // The blank paragraph at the end and every break after "x" are dropped.
  EXPECT_EQ(spans[4].text, QStringLiteral("x"));
}

TEST(StyledText, LinksAndCitationsAreClickableOnlyWhereAllowed) {
  const StyledSpans spans = htmlToStyledText(
      QStringLiteral("<a href=\"javascript:x()\">bad</a> [md](file:///etc/passwd) arXiv:2401.01234 "
                     "<a href=\"https://e.org\">arXiv:1706.03762</a>"));
  QList<QUrl> targets;
  for (const StyledSpan& span : spans)
    if (!span.target.isEmpty()) targets << span.target;
  // The javascript and file links leave no target, while the bare citation gets an address built
  // from its number. The citation inside the anchor keeps the anchor's own target, so it adds one
  // entry and not two.
  EXPECT_EQ(targets, (QList<QUrl>{QUrl(QStringLiteral("https://arxiv.org/abs/2401.01234")),
                                  QUrl(QStringLiteral("https://e.org"))}));
}

TEST(StyledText, InlineMathSpans) {
  const StyledSpans spans = markdownToInlineSpans(QStringLiteral("with $x^2$ and \\[y\\]"), {});
  // Plain text and math alternate: "with ", x^2, " and ", y.
  ASSERT_EQ(spans.size(), 4);
  EXPECT_TRUE(spans[1].isMath);
  // The math source holds the formula both without and with its delimiters.
  EXPECT_EQ(spans[1].math, (MathSource{ContentSpanKind::inlineMath, QStringLiteral("x^2"), QStringLiteral("$x^2$")}));
  EXPECT_EQ(spans[3].math.kind, ContentSpanKind::displayMath);
}

} // namespace
} // namespace corvane
