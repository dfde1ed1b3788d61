#pragma once

#include "ai/map/contributions/ui/relative_time.h"
#include "storage/schema/row_records.h"

#include <QIcon>
#include <QList>
#include <QWidget>

namespace corvane {

// The "AI CONTRIBUTIONS" section: a heading with the AI icon, then one tile per row in the order
// given (the node's rows newest first), or a line saying there are none yet. Built anew for
// each change of the rows, so times are as of that build.
class AiContributionsList : public QWidget {
  Q_OBJECT
 public:
  AiContributionsList(const QList<schema::DbAiContribution>& rows, const QIcon& headingIcon,
                      const RelativeTimeClock& clock = {}, QWidget* parent = nullptr);

  // The colour of the heading, for an icon that matches it.
  static QColor headingColor();
};

} // namespace corvane
