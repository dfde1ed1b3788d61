#pragma once

#include "analysis/engine/run/run_outcome.h"
#include "analysis/engine/setup/analysis_lens.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace corvane {

// The depths the set-up offers, shallowest first.
inline constexpr std::array<AnalysisDepth, 3> kAnalysisDepths{AnalysisDepth::overview, AnalysisDepth::standard,
                                                              AnalysisDepth::deep};

// The caption of the depth row.
QString depthRowCaption();

// Each function comes in two forms: for a lens of the table, and for a lens described by its
// label and level kinds (the table's lenses are all deep enough that no two depths meet).

// The shallowest depth that reaches as deep under the lens as `depth` does.
AnalysisDepth effectiveDepth(AnalysisDepth depth, AnalysisLens lens);
AnalysisDepth effectiveDepth(AnalysisDepth depth, const LensInfo& lens);
// Whether a shallower depth already reaches as deep under the lens.
bool depthHasShallowerEquivalent(AnalysisDepth depth, AnalysisLens lens);
bool depthHasShallowerEquivalent(AnalysisDepth depth, const LensInfo& lens);
// What the depth maps under the lens: "Standard: layers and modules."
QString depthMeaning(AnalysisDepth depth, AnalysisLens lens);
QString depthMeaning(AnalysisDepth depth, const LensInfo& lens);
// Why a depth gives no more than a shallower one under the lens; none when it does.
std::optional<QString> depthLimitNote(AnalysisDepth depth, AnalysisLens lens);
std::optional<QString> depthLimitNote(AnalysisDepth depth, const LensInfo& lens);

// The plural of a level kind: "category" gives "categories", "layer" "layers".
QString pluralKind(const QString& kind);
// "a", "a and b", "a, b and c"; nothing gives "".
QString joinWithAnd(const QStringList& texts);

} // namespace corvane
