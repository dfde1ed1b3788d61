/*
 * Builds the whole section in the constructor: a heading row, then one italic line for an empty
 * list or a tile for each row. Rows are shown as they come, without sorting or filtering. The
 * column layout hands what is added to it to this widget, so no pointers are kept for later.
 */
#include "ai/map/contributions/ui/ai_contributions_list.h"

#include "ai/map/contributions/ui/ai_contribution_tile.h"
#include "app/frame/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int iconSize = 16;

// The layout and its labels have no owner until the caller adds the row to a widget's layout.
QLayout* headingRow(const QIcon& icon) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto* picture = new QLabel;
  picture->setObjectName(QStringLiteral("ai_contributions_icon"));
  picture->setPixmap(icon.pixmap(iconSize, iconSize));
  row->addWidget(picture);
  auto* title = plainLabel(QStringLiteral("AI CONTRIBUTIONS"));
  title->setObjectName(QStringLiteral("ai_contributions_heading"));
  QFont font = title->font();
  font.setWeight(QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  title->setFont(font);
  QPalette colors = title->palette();
  colors.setColor(QPalette::WindowText, AiContributionsList::headingColor());
  title->setPalette(colors);
  row->addWidget(title);
  // The stretch takes the spare width, so icon and title stay side by side at the start of the
  // row.
  row->addStretch(1);
  return row;
}

QLabel* noneYet(QWidget* list) {
  auto* label = plainLabel(QStringLiteral("No AI contributions yet."));
  label->setObjectName(QStringLiteral("ai_contributions_empty"));
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, list->palette().color(QPalette::PlaceholderText));
  label->setPalette(colors);
  return label;
}

} // namespace

// Static, so a caller can colour its icon before a list exists; the icon itself is drawn as given.
QColor AiContributionsList::headingColor() { return QColor(0x7C, 0x4D, 0xFF); }

AiContributionsList::AiContributionsList(const QList<schema::DbAiContribution>& rows, const QIcon& headingIcon,
                                         const RelativeTimeClock& clock, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ai_contributions_list"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addLayout(headingRow(headingIcon));
  if (rows.isEmpty()) column->addWidget(noneYet(this));
  // Each tile asks the clock for itself, so ages in one list may be measured at slightly different
  // moments.
  for (const schema::DbAiContribution& row : rows) column->addWidget(new AiContributionTile(row, clock));
}

} // namespace corvane
