/*
 * Words a revert plan for the user: one sentence for what goes, and an optional text for what
 * stays. Both work from the plan's counts alone and read nothing from the database.
 */
#include "analysis/runs/revert/revert_preview_texts.h"

#include "analysis/runs/formats/number_formats.h"

#include <QStringList>

namespace corvane {

QString revertRemovesText(const RevertPlan& preview, const std::optional<AnalysisLens>& lens) {
  const QString subject = lens ? QStringLiteral("the ") + lensInfo(*lens).label + QStringLiteral(" analysis of ") + preview.name
                               : QStringLiteral("the analysis of ") + preview.name;
  if (preview.removedCount > 0)
    return QStringLiteral("Removes ") + formatNodeCount(preview.removedCount) + u' ' + subject +
           QStringLiteral(" added, with what was written on them.");
  return QStringLiteral("Nothing ") + subject + QStringLiteral(" added is left to remove.");
}

std::optional<QString> revertKeepsText(const RevertPlan& preview) {
  const int edited = preview.keptCount(RevertKeepReason::edited);
  // With two reasons in the enum, the rest is holdsKept: 5 kept and 2 edited leave 3.
  const int holding = int(preview.kept.size()) - edited;
  if (edited == 0 && holding == 0) return std::nullopt;
  QStringList parts;
  if (edited > 0) parts << formatNodeCount(edited) + QStringLiteral(" you changed");
  // The verb follows the count: 1 gives "holds", 2 gives "hold".
  if (holding > 0) parts << formatNodeCount(holding) + QStringLiteral(" that hold") + (holding == 1 ? QStringLiteral("s") : QString()) +
                                QStringLiteral(" nodes that stay");
  // The pronoun follows the total, so 1 edited and 1 holding node read "They become".
  return QStringLiteral("Keeps ") + parts.join(QStringLiteral(" and ")) + QStringLiteral(". ") +
         (edited + holding == 1 ? QStringLiteral("It becomes an ordinary node") : QStringLiteral("They become ordinary nodes")) +
         QStringLiteral(" of the map.");
}

} // namespace corvane
