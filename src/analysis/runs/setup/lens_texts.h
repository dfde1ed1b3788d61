#pragma once

#include "analysis/engine/setup/analysis_lens.h"

#include <QString>

namespace corvane {

// One sentence on what the lens maps, shown under its label wherever a lens is chosen.
QString lensDescription(AnalysisLens lens);
// The lens's four level kinds from the top: "system › layer › module › unit".
QString lensLevelPath(AnalysisLens lens);
// The element key of the lens's row in the lens list: "ca_lens_" and the lens's name.
QString lensOptionKey(AnalysisLens lens);

} // namespace corvane
