/*
 * Assembles short set-up texts from the values handed in and keeps no state between calls. Larger
 * counts go through groupThousands, while the singular is written out on its own.
 */
#include "analysis/runs/setup/existing_analysis_texts.h"

#include "analysis/runs/formats/number_formats.h"
#include "app/log/time_text.h"

#include <QStringList>

namespace corvane {

QString existingMapDetail(const FolderMapEntry& map, int further, const QLocale& locale) {
  const QStringList lenses = analysedLensLabels(map.overview);
  // The start time is converted to local time before its date is taken, since a run close to
  // midnight can fall on another day there.
  QString text = u'\u201C' + map.title + QStringLiteral("\u201D \u00B7 ") +
                 (lenses.isEmpty() ? QStringLiteral("reverted") : lenses.join(QStringLiteral(", "))) + QStringLiteral(" \u00B7 ") +
                 abbreviatedDate(map.overview.latestRun.startedAt.toLocalTime().date(), locale);
  // A count of zero or less adds nothing, so the line then ends with the date.
  if (further > 0)
    text += QStringLiteral(" \u00B7 ") + (further == 1 ? QStringLiteral("1 more map") : groupThousands(further) + QStringLiteral(" more maps")) +
            QStringLiteral(" of it");
  return text;
}

QString addLensLabel(AnalysisLens lens) { return QStringLiteral("Analyse the ") + lensInfo(lens).label + QStringLiteral(" lens"); }

QString smallerProjectsNote(qint64 n) {
  return QStringLiteral("And ") + groupThousands(n) + QStringLiteral(" smaller project") + (n == 1 ? QString() : QStringLiteral("s")) +
         QStringLiteral(", not listed: choose the folder of one to analyse it on its own.");
}

} // namespace corvane
