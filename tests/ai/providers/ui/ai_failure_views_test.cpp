/*
 * Exercises the error panel, the failure card and the responsive button row inside that card as
 * real widgets, without a running event loop. Children are looked up by object name, so renaming
 * one in the production code breaks these lookups. Callbacks given to the card count their calls,
 * which ties a button click to the host's action. The last test fixes the row's geometry on both
 * sides of its width limit.
 */
#include "ai/providers/ui/ai_error_panel.h"
#include "ai/providers/ui/ai_failure_card.h"
#include "ai/providers/ui/responsive_actions.h"

#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Gives null when no push button has that name, and the tests use the null to prove that a button
// is absent.
QPushButton* button(QWidget& root, const char* key) { return root.findChild<QPushButton*>(QString::fromUtf8(key)); }

} // namespace

TEST(AiErrorPanel, DetailsToggleOnlyWhenTheDetailSaysMore) {
  const struct {
    const char* details;
    // Whether a toggle is expected: not for an empty detail, nor for one that repeats the message
    // word for word.
    bool toggle;
  } cases[] = {{"", false}, {"The server said no.", false}, {"HttpClientException: 500 <b>boom</b>", true}};
  for (const auto& c : cases) {
    AiErrorPanel panel(QStringLiteral("The server said no."), QString::fromUtf8(c.details), QStringLiteral("details-key"));
    EXPECT_EQ(bool(button(panel, "details-key")), c.toggle) << c.details;
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("ai-error-message"))->textFormat(), Qt::PlainText);
  }

  AiErrorPanel panel(QStringLiteral("Failed."), QStringLiteral("<b>raw</b> body"), QStringLiteral("details-key"));
  // A child of an unshown window reports isVisible() as false whatever its own state, so the
  // checks below need the panel on screen.
  panel.show();
  auto* toggle = button(panel, "details-key");
  auto* details = panel.findChild<QPlainTextEdit*>(QStringLiteral("error-details"));
  ASSERT_TRUE(details);
  EXPECT_FALSE(details->isVisible());
  EXPECT_EQ(toggle->text(), "Show details");
  toggle->click();
  EXPECT_TRUE(details->isVisible());
  // The tags must survive. Had the body been parsed as HTML, toPlainText() would give "raw body".
  EXPECT_EQ(details->toPlainText(), "<b>raw</b> body");
  EXPECT_EQ(toggle->text(), "Hide details");
  toggle->click();
  EXPECT_FALSE(details->isVisible());
}

TEST(AiFailureCard, RetryOnlyWhenGivenAndDiagnosticsAlways) {
  int diagnostics = 0;
  AiFailureCard plain(QStringLiteral("Failed."), {}, {.runDiagnostics = [&] { ++diagnostics; }});
  EXPECT_EQ(plain.objectName(), "ai-failure-card");
  // No retry callback was set in the braces, and that alone must leave the button out.
  EXPECT_FALSE(button(plain, "ai-error-retry-button"));
  EXPECT_FALSE(button(plain, "ai-error-details-button")) << "no detail, no toggle";
  button(plain, "ai-error-diagnostics-button")->click();
  EXPECT_EQ(diagnostics, 1);

  int retries = 0;
  AiFailureCard retrying(QStringLiteral("Failed."), QStringLiteral("StallTimeout after 5 min"),
                         {.retry = [&] { ++retries; }, .runDiagnostics = [] {}});
  ASSERT_TRUE(button(retrying, "ai-error-details-button"));
  auto* retry = button(retrying, "ai-error-retry-button");
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->text(), "Retry");
  EXPECT_FALSE(retry->icon().isNull());
  retry->click();
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(button(retrying, "ai-error-diagnostics-button")->text(), "Run diagnostics");
}

TEST(ResponsiveActions, ARowAlignedToTheEndFrom420AColumnBelow) {
  // 420 is the narrowest row and 419 the widest column, so an off-by-one in the comparison fails
  // here.
  for (const int width : {600, 420, 419, 300}) {
    AiFailureCard card(QStringLiteral("Failed."), {}, {.retry = [] {}, .runDiagnostics = [] {}});
    card.resize(width, 200);
    card.show();
    auto* actions = card.findChild<ResponsiveActions*>(QStringLiteral("ai-error-actions"));
    actions->resize(width, actions->height());
    // Activating both layouts applies pending geometry at once; no events are processed before the
    // rectangles are read.
    card.layout()->activate();
    actions->layout()->activate();
    const QRect retry = button(card, "ai-error-retry-button")->geometry();
    const QRect diagnostics = button(card, "ai-error-diagnostics-button")->geometry();
    if (width >= 420) {
      EXPECT_TRUE(actions->isWide()) << width;
      EXPECT_EQ(retry.top(), diagnostics.top()) << width;
      // QRect::right() is left + width - 1, so a row 600 wide ends at pixel 599.
      EXPECT_EQ(diagnostics.right(), actions->width() - 1) << "aligned to the end at " << width;
      // The extra 1 makes up for right() being inclusive: edges at 99 and 108 leave 108 - 99 - 1 =
      // 8 free pixels.
      EXPECT_EQ(diagnostics.left() - retry.right() - 1, 8);
    } else {
      EXPECT_FALSE(actions->isWide()) << width;
      EXPECT_EQ(diagnostics.top() - retry.bottom() - 1, 4) << width;
      EXPECT_EQ(retry.width(), actions->width()) << "full width at " << width;
      EXPECT_EQ(diagnostics.width(), actions->width());
    }
  }
}
