#pragma once

#include "ai/providers/tools/model_tool.h"
#include "articles/tools/paper_lookup.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ArticleCorpus;

// Records that the given categories were looked at, for the topics the cache keeps.
using TopicHitQueue = std::function<void(QStringList categories, std::shared_ptr<ArticleCorpus> corpus)>;

// The "category" property every category-taking tool shares.
nlohmann::json categoryProperty();
// The "limit" property: 1 to 10.
nlohmann::json limitProperty();

// The argument's text; none when absent or not a text.
std::optional<QString> textArgument(const nlohmann::json& arguments, const char* key);
// The argument's integer, or `fallback`.
int intArgument(const nlohmann::json& arguments, const char* key, int fallback);
// "limit", 5 when not given.
int limitArgument(const nlohmann::json& arguments);

// The refusal of a category the dataset's category graph does not know; none for a known one.
QCoro::Task<std::optional<ToolError>> refuseUnknownCategory(ArticleCorpus& corpus, QString category);
ToolError unknownCategory(const QString& category);

// One topic hit for the first category of each paper found, when any was.
void recordTopicHits(const TopicHitQueue& queue, const PaperLookup& lookup, const std::shared_ptr<ArticleCorpus>& corpus);

} // namespace corvane
