#pragma once

#include "ai/providers/tools/model_tool.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/engine/project/expansion_records.h"

#include <QList>
#include <QSet>

#include <memory>

namespace corvane {

// map_add_nodes and map_declare_leaf, the two finishing tools of a request: they only fill the
// request's result, and a refused call leaves it as it was.
QList<ModelTool> mapTools(LensInfo lens, ExpansionTarget target, QSet<QString> knownKeys, std::shared_ptr<ExpansionResult> result);

} // namespace corvane
