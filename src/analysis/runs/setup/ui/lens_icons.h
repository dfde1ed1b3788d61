#pragma once

#include "analysis/engine/setup/analysis_lens.h"

#include <QColor>
#include <QIcon>
#include <QPalette>

namespace corvane {

// The lens's own mark, drawn as a line icon: stacked blocks for the architecture, a cursor on a
// screen for the features, a database for the data model and layered sheets for the tech stack.
QIcon lensIcon(AnalysisLens lens, const QPalette& palette, QColor color = {});

} // namespace corvane
