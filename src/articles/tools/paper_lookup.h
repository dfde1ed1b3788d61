#pragma once

#include "articles/corpus/paper_record.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

class ArticleCorpus;
struct ToolRunContext;

// A paper as the model reads it: id, title, date, categories, topic and url; a full one adds
// authors (200 code points at most, then "…") and abstract (1200, likewise).
nlohmann::ordered_json paperPayload(const PaperRecord& paper, const std::optional<QString>& topic, bool full);

struct PaperLookup {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  QStringList notFound;
  QList<PaperRecord> found;
  QStringList touched;
};

// Reads every id's record and topic at once, charges the run's read budget with the papers found
// (throwing its budget error before anything is returned) and lists them in request order.
QCoro::Task<PaperLookup> lookUpPapers(ArticleCorpus& corpus, QStringList ids, bool full, ToolRunContext context);

} // namespace corvane
