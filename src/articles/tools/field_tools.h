#pragma once

#include "ai/providers/tools/model_tool.h"

namespace corvane {

// "arxiv_related_fields": the categories sharing most papers with one.
ModelTool makeRelatedFieldsTool();

// "arxiv_novelty_claims": what a paper claims as new, where its claims were scored.
ModelTool makeNoveltyClaimsTool();

} // namespace corvane
