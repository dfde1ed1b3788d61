/*
 * Maps a lens to its display texts and its element key, drawing the level path from the lens table
 * and the descriptions from a switch.
 */
#include "analysis/runs/setup/lens_texts.h"

namespace corvane {

QString lensDescription(AnalysisLens lens) {
  switch (lens) {
    case AnalysisLens::architecture: return QStringLiteral("The parts the system is built from, and what depends on what.");
    case AnalysisLens::features: return QStringLiteral("What someone using the product can do, area by area.");
    case AnalysisLens::datamodel: return QStringLiteral("The data the project keeps, and how its pieces refer to each other.");
    case AnalysisLens::techstack: return QStringLiteral("The languages, libraries and tools it is built and shipped with.");
  }
  // Reached only for a value outside the listed enumerators. With no default case, a compiler can
  // warn when a new lens lacks its sentence.
  return {};
}

QString lensLevelPath(AnalysisLens lens) { return lensInfo(lens).levelKinds.join(QStringLiteral(" › ")); }

QString lensOptionKey(AnalysisLens lens) { return QStringLiteral("ca_lens_") + enumName(lens); }

} // namespace corvane
