#pragma once

#include "ai/providers/tools/model_tool.h"

namespace corvane {

// "arxiv_get_papers": the full records of up to 5 papers by id, with the ids not found.
ModelTool makeGetPapersTool();

} // namespace corvane
