#pragma once

#include "ai/map/contributions/ui/relative_time.h"
#include "storage/schema/row_records.h"

#include <QColor>
#include <QFrame>
#include <QString>

namespace corvane {

// The short word and colour that tell at a glance what kind of change AI made.
struct ContributionBadge {
  QString text;
  QColor color;
};

// The badge of a `contribution_type`: NODE, DETAIL, NOTE, LINK or PAPER, and AI for a kind this
// version does not know (rows written by a newer version or arriving in a share file).
ContributionBadge contributionBadge(const QString& contributionType);

// One row of the contributions list: the badge, the model name and how long ago, then the
// first two lines of the preview when there is one. Model names and previews come from share
// files and models, so everything here is shown as plain text.
class AiContributionTile : public QFrame {
  Q_OBJECT
 public:
  AiContributionTile(const schema::DbAiContribution& row, const RelativeTimeClock& clock, QWidget* parent = nullptr);

  const ContributionBadge& badge() const { return badge_; }

 private:
  ContributionBadge badge_;
};

} // namespace corvane
