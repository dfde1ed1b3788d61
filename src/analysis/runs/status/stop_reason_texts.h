#pragma once

#include "analysis/runs/journal/run_enums.h"

#include <QString>

namespace corvane {

// "the size limit", "the request limit", "the read limit", "the time limit".
QString stopReasonLabel(AnalysisStopReason reason);
// The sentence that says which limit stopped a run: "The map hit its size limit." and so on.
QString stopReasonSentence(AnalysisStopReason reason);

} // namespace corvane
