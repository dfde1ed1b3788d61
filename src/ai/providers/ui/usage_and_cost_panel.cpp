/*
 * Shows a cloud provider's token use in this session, a link to its prices and a choice of prompt
 * size limit. Totals flow in from the counter, once directly and then by its signal, and the
 * chosen limit flows out through the caller's callback; the panel stores neither. The limit
 * travels as a token count in each item's data, with 0 for no limit, so labels can change without
 * touching the value.
 */
#include "ai/providers/ui/usage_and_cost_panel.h"

#include "ai/providers/ui/setup_icons.h"
#include "app/frame/buttons.h"
#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"
#include "platform/url_launcher.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane {

namespace {

// In ascending order but for 0, which means no limit and stands last. The insertion of a stored
// limit in the constructor relies on this order.
constexpr std::array<int, 5> kLimitChoices{16384, 32768, 65536, 131072, 0};
// 18 px of icon and 8 px of spacing, so the link lines up with the text above it; a change to
// either in the constructor has to be made here too.
constexpr int kIndent = 26; // the receipt icon and its gap

bool isBuiltInChoice(int tokens) { return std::find(kLimitChoices.begin(), kLimitChoices.end(), tokens) != kLimitChoices.end(); }

QString usageText(const TokenUsageTotals& totals) {
  if (totals.replies == 0) return QStringLiteral("No requests sent to this provider yet this session.");
  return QStringLiteral("This session: ") + QString::number(totals.inputTokens) + QStringLiteral(" tokens in, ") +
         QString::number(totals.outputTokens) + QStringLiteral(" out, over ") + QString::number(totals.replies) +
         u' ' + (totals.replies == 1 ? QStringLiteral("reply") : QStringLiteral("replies")) +
         QStringLiteral(". The provider bills these.");
}

QLabel* wrapped(const QString& text, const QString& objectName) {
  QLabel* label = plainLabel(text);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  return label;
}

} // namespace

// Built-in sizes are shown in units of 1024, so 32768 reads "32k tokens". Any other size is
// written out with English grouping, as in "50,000 tokens", since rounding would hide the exact
// limit. Zero and negative values both read as no limit.
QString promptLimitLabel(int tokens) {
  if (tokens <= 0) return QStringLiteral("No limit");
  if (isBuiltInChoice(tokens)) return QString::number(std::lround(tokens / 1024.0)) + QStringLiteral("k tokens");
  return QLocale(QLocale::English).toString(tokens) + QStringLiteral(" tokens");
}

UsageAndCostPanel::UsageAndCostPanel(const ProviderPreset& preset, int limit, LimitChanged onLimitChanged,
                                     TokenUsageCounter& usage, UrlLauncher& launcher, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("cloud-usage-panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* totalRow = new QHBoxLayout;
  totalRow->setSpacing(8);
  auto* icon = new QLabel;
  icon->setPixmap(lineIcon(drawReceipt, palette()).pixmap(18, 18));
  icon->setFixedSize(18, 18);
  totalRow->addWidget(icon, 0, Qt::AlignTop);
  total_ = wrapped({}, QStringLiteral("cloud-usage-total"));
  totalRow->addWidget(total_, 1);
  column->addLayout(totalRow);
  // The label must exist by now. The signal brings later changes only, so the current totals are
  // fetched once here.
  showTotals(usage.totals());
  connect(&usage, &TokenUsageCounter::changed, this, &UsageAndCostPanel::showTotals);

  if (!preset.pricingPage.isEmpty()) {
    QPushButton* link =
        textButton(QStringLiteral("What ") + preset.label + QStringLiteral(" charges"), QStringLiteral("cloud-pricing-link"));
    link->setToolTip(plainToolTip(preset.pricingPage));
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; border: none; "
                                       "padding: 0; text-align: left; }"));
    // The launcher is captured by reference and must live as long as the panel; the page is copied
    // into the handler, so the preset need not.
    connect(link, &QPushButton::clicked, this,
            [&launcher, page = QUrl(preset.pricingPage)] { launcher.launch(page); });
    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(kIndent, 0, 0, 0);
    linkRow->addWidget(link, 0, Qt::AlignLeft);
    linkRow->addStretch(1);
    column->addLayout(linkRow);
  }

  auto* limitRow = new QHBoxLayout;
  limitRow->setSpacing(8);
  limitRow->addWidget(wrapped(QStringLiteral("Ask before sending more than"), QStringLiteral("cloud-prompt-limit-label")), 1);
  limit_ = new QComboBox;
  limit_->setObjectName(QStringLiteral("cloud-prompt-limit"));
  // A stored limit that is none of the choices is still the one enforced: it is offered as its own
  // item, in order of size, so that it shows as selected and survives a save that left it alone.
  QList<int> offered(kLimitChoices.begin(), kLimitChoices.end());
  // Inserts before the first larger choice or before 0, whichever comes first. A limit of 50000
  // lands between 32768 and 65536; 200000 exceeds all sizes and lands just before "No limit".
  if (limit > 0 && !isBuiltInChoice(limit))
    offered.insert(std::find_if(offered.begin(), offered.end(), [limit](int c) { return c == 0 || c > limit; }) -
                       offered.begin(),
                   limit);
  for (int tokens : offered) limit_->addItem(promptLimitLabel(tokens), tokens);
  // The lookup succeeds for any limit: a positive one is built in or was just inserted, and a
  // negative one is treated as 0.
  limit_->setCurrentIndex(limit_->findData(limit > 0 ? limit : 0));
  // QComboBox sends activated for a choice by the user, not for setCurrentIndex, so the selection
  // made above is not reported back as a change. The callback is called without a test, so the
  // caller has to supply one.
  connect(limit_, &QComboBox::activated, this,
          [this, onLimitChanged = std::move(onLimitChanged)](int index) { onLimitChanged(limit_->itemData(index).toInt()); });
  limitRow->addWidget(limit_);
  column->addLayout(limitRow);

  QLabel* note = wrapped(QStringLiteral("A large map is both a bill and the thing leaving your device. Over this size "
                                        "the request is refused rather than sent quietly."),
                         QStringLiteral("cloud-prompt-limit-note"));
  QPalette muted = note->palette();
  muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
  note->setPalette(muted);
  column->addWidget(note);
}

void UsageAndCostPanel::showTotals(const TokenUsageTotals& totals) { total_->setText(usageText(totals)); }

} // namespace corvane
