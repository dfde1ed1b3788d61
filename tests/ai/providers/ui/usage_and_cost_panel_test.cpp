/*
 * Builds the usage and cost panel for a provider preset and checks its session totals, pricing
 * link and prompt limit box. The fixture supplies the token counter, a launcher that records links
 * instead of opening them, and a callback that records chosen limits. Tests change the counter or
 * trigger a child widget, then read the result from the panel's children or from the fixture.
 * Children are found by object name, so renaming one in the panel breaks the lookups here.
 */
#include "ai/providers/ui/usage_and_cost_panel.h"

#include "recording_url_launcher.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const ProviderPreset& anthropic() { return providerPresetById(QStringLiteral("anthropic")); }

QString usageLine(const QWidget& panel) {
  return panel.findChild<QLabel*>(QStringLiteral("cloud-usage-total"))->text();
}

QStringList items(const QComboBox& combo) {
  QStringList labels;
  for (int i = 0; i < combo.count(); ++i) labels << combo.itemText(i);
  return labels;
}

// Holds what a panel refers to, so it is declared before the panel in each test and is destroyed
// after it.
struct PanelFixture {
  TokenUsageCounter usage;
  test::RecordingUrlLauncher launcher;
  QList<int> chosen;
  // The callback captures this, so the fixture must stay where it is while a panel can still call
  // back.
  UsageAndCostPanel::LimitChanged record() {
    return [this](int tokens) { chosen << tokens; };
  }
};

} // namespace

TEST(UsageAndCostPanel, UsageLineCountsTheSessionsReplies) {
  PanelFixture f;
  UsageAndCostPanel panel(anthropic(), 0, f.record(), f.usage, f.launcher);
  panel.show();
  EXPECT_EQ(usageLine(panel), QStringLiteral("No requests sent to this provider yet this session."));
  // Nothing refreshes the panel between the two calls to add and the checks, so the label has to
  // follow the counter by itself. The sums are 1200 + 800 = 2000 in and 340 + 60 = 400 out, and
  // the wording changes from "1 reply" to "2 replies".
  f.usage.add(1200, 340);
  EXPECT_EQ(usageLine(panel), QStringLiteral("This session: 1200 tokens in, 340 out, over 1 reply. The provider bills these."));
  f.usage.add(800, 60);
  EXPECT_EQ(usageLine(panel),
            QStringLiteral("This session: 2000 tokens in, 400 out, over 2 replies. The provider bills these."));

  // The totals belong to the session, not the provider: another hosted provider shows them too.
  UsageAndCostPanel other(providerPresetById(QStringLiteral("openai")), 0, f.record(), f.usage, f.launcher);
  EXPECT_EQ(usageLine(other), usageLine(panel));
}

TEST(UsageAndCostPanel, PricingLinkOpensThePresetsPageAndIsAbsentWithoutOne) {
  PanelFixture f;
  UsageAndCostPanel panel(anthropic(), 0, f.record(), f.usage, f.launcher);
  auto* link = panel.findChild<QPushButton*>(QStringLiteral("cloud-pricing-link"));
  // Stops the test here when the link is missing, because the next lines dereference it.
  ASSERT_TRUE(link);
  EXPECT_EQ(link->text(), QStringLiteral("What Claude (Anthropic) charges"));
  EXPECT_TRUE(link->toolTip().contains(anthropic().pricingPage));
  link->click();
  // Comparing the whole list shows that one click launches exactly one page.
  EXPECT_EQ(f.launcher.launched, QList<QUrl>{QUrl(anthropic().pricingPage)});

  // Works on a copy, since anthropic() returns a const reference to the preset. Without a page the
  // button must not exist at all, rather than be there and do nothing.
  ProviderPreset unpriced = anthropic();
  unpriced.pricingPage.clear();
  UsageAndCostPanel without(unpriced, 0, f.record(), f.usage, f.launcher);
  EXPECT_FALSE(without.findChild<QPushButton*>(QStringLiteral("cloud-pricing-link")));
}

TEST(UsageAndCostPanel, TheStoredLimitIsTheOneShown) {
  // The k stands for 1024, so 16k is 16384 and 128k is 131072.
  const QStringList choices{QStringLiteral("16k tokens"), QStringLiteral("32k tokens"), QStringLiteral("64k tokens"),
                            QStringLiteral("128k tokens"), QStringLiteral("No limit")};
  struct Case {
    int stored;
    QStringList offered;
    QString selected;
  };
  // Zero and negative values both read as no limit. An odd value is put in by size: 16000 is below
  // 16384 and comes before "16k tokens", while 500000 follows "128k tokens" but stays ahead of "No
  // limit", which is last.
  const std::vector<Case> cases{
      {16384, choices, QStringLiteral("16k tokens")},
      {131072, choices, QStringLiteral("128k tokens")},
      {0, choices, QStringLiteral("No limit")},
      {-5, choices, QStringLiteral("No limit")},
      // A limit that is none of the choices is still enforced, so it is offered as itself, exactly.
      {20000,
       {QStringLiteral("16k tokens"), QStringLiteral("20,000 tokens"), QStringLiteral("32k tokens"),
        QStringLiteral("64k tokens"), QStringLiteral("128k tokens"), QStringLiteral("No limit")},
       QStringLiteral("20,000 tokens")},
      {16000,
       {QStringLiteral("16,000 tokens"), QStringLiteral("16k tokens"), QStringLiteral("32k tokens"),
        QStringLiteral("64k tokens"), QStringLiteral("128k tokens"), QStringLiteral("No limit")},
       QStringLiteral("16,000 tokens")},
      {500000,
       {QStringLiteral("16k tokens"), QStringLiteral("32k tokens"), QStringLiteral("64k tokens"),
        QStringLiteral("128k tokens"), QStringLiteral("500,000 tokens"), QStringLiteral("No limit")},
       QStringLiteral("500,000 tokens")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PanelFixture f;
    UsageAndCostPanel panel(anthropic(), c.stored, f.record(), f.usage, f.launcher);
    auto* limit = panel.findChild<QComboBox*>(QStringLiteral("cloud-prompt-limit"));
    EXPECT_EQ(items(*limit), c.offered);
    EXPECT_EQ(limit->currentText(), c.selected);
    // Showing the panel chooses nothing, so a save keeps the stored limit.
    EXPECT_TRUE(f.chosen.isEmpty());
  }
}

// Starts from a stored limit that is not a standard choice, so the extra entry is shown to report
// its number as well.
TEST(UsageAndCostPanel, EachChoiceCallsBackItsNumber) {
  PanelFixture f;
  UsageAndCostPanel panel(anthropic(), 20000, f.record(), f.usage, f.launcher);
  auto* limit = panel.findChild<QComboBox*>(QStringLiteral("cloud-prompt-limit"));
  // QComboBox sends activated when a user picks an entry and not when code sets the index, so the
  // test emits the signal itself for each row.
  for (int i = 0; i < limit->count(); ++i) emit limit->activated(i);
  // The numbers arrive in the order of the rows, with 20000 between 16k and 32k. "No limit" is
  // reported as 0, the same value that selects it when stored.
  EXPECT_EQ(f.chosen, (QList<int>{16384, 20000, 32768, 65536, 131072, 0}));
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("cloud-prompt-limit-label"))->text(),
            QStringLiteral("Ask before sending more than"));
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("cloud-prompt-limit-note"))->text(),
            QStringLiteral("A large map is both a bill and the thing leaving your device. Over this size the request "
                           "is refused rather than sent quietly."));
}
