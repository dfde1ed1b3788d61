/*
 * Turns one contribution row into a framed tile. The constructor maps the row's type to a badge,
 * lays out a top line of badge and source text, and puts a clamped preview below when there is
 * text for it. The helpers create labels with no parent passed; adding them to the tile's layouts
 * makes the tile their owner. Age and colours are worked out once, while the tile is built.
 */
#include "ai/map/contributions/ui/ai_contribution_tile.h"

#include "app/frame/clamped_text.h"
#include "app/frame/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int previewLines = 2;

QLabel* badgeLabel(const ContributionBadge& badge) {
  auto* label = plainLabel(badge.text);
  label->setObjectName(QStringLiteral("ai_contribution_badge"));
  QFont font = label->font();
  font.setPixelSize(10);
  font.setWeight(QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  label->setFont(font);
  // White on the solid colour reads the same on the light and the dark theme.
  label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 4px; padding: 1px 6px; }")
                           .arg(badge.color.name()));
  return label;
}

// `tile` is passed in for its palette, because the label has no parent yet to take a muted colour
// from.
QLabel* sourceLabel(const schema::DbAiContribution& row, const RelativeTimeClock& clock, QWidget* tile) {
  auto* label = plainLabel(row.modelName + QStringLiteral("  \u00B7  ") +
                            formatRelativeTime(row.addedAt, clock.now(), clock.zone));
  label->setObjectName(QStringLiteral("ai_contribution_source"));
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(12);
  label->setFont(font);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, tile->palette().color(QPalette::PlaceholderText));
  label->setPalette(colors);
  return label;
}

} // namespace

ContributionBadge contributionBadge(const QString& contributionType) {
  struct Kind {
    const char* type;
    const char* badge;
    const char* color;
  };
  static constexpr Kind kinds[] = {
      {"child_node", "NODE", "#1976D2"}, {"detail", "DETAIL", "#2E7D32"}, {"note", "NOTE", "#F57F17"},
      {"link", "LINK", "#7C4DFF"},       {"paper", "PAPER", "#00838F"},
  };
  // The comparison is exact, letter case included: "note" gives NOTE, while "Note" runs past the
  // table to the AI badge.
  for (const Kind& kind : kinds) {
    if (contributionType == QLatin1String(kind.type))
      return {QString::fromLatin1(kind.badge), QColor(QString::fromLatin1(kind.color))};
  }
  return {QStringLiteral("AI"), QColor(QStringLiteral("#546E7A"))};
}

AiContributionTile::AiContributionTile(const schema::DbAiContribution& row, const RelativeTimeClock& clock,
                                       QWidget* parent)
    : QFrame(parent), badge_(contributionBadge(row.contributionType)) {
  setObjectName(QStringLiteral("ai_contribution_tile"));
  // The selector must match the object name set above. It also keeps the border off the labels
  // inside, which a rule without a selector would reach.
  setStyleSheet(QStringLiteral("#ai_contribution_tile { border: 1px solid palette(mid); border-radius: 8px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  // With stretch 0 the badge keeps its own width and stays at the top while the source text, which
  // takes the rest, wraps.
  top->addWidget(badgeLabel(badge_), 0, Qt::AlignTop);
  top->addWidget(sourceLabel(row, clock, this), 1);
  column->addLayout(top);
  // Line breaks of the preview would only waste its two lines.
  const QString preview = row.contentPreview.value_or(QString()).simplified();
  // A preview that is absent, empty or only white space is empty by now, and the tile ends after
  // its top line.
  if (!preview.isEmpty()) {
    auto* text = new ClampedText(previewLines);
    text->setObjectName(QStringLiteral("ai_contribution_preview"));
    QFont font = text->font();
    font.setPixelSize(13);
    text->setFont(font);
    text->setText(preview);
    column->addWidget(text);
  }
}

} // namespace corvane
