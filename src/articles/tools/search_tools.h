#pragma once

#include "ai/providers/tools/model_tool.h"
#include "articles/tools/tool_arguments.h"

namespace corvane {

// "arxiv_search_papers": papers whose title and abstract match a query, optionally in one
// category and from a year on.
ModelTool makeSearchPapersTool(TopicHitQueue topicHits);

// "arxiv_whats_new": a category's newest papers, or this year's papers matching a query.
ModelTool makeWhatsNewTool(TopicHitQueue topicHits);

} // namespace corvane
