/*
 * Turns paper ids into the JSON records that the tools return. lookUpPapers starts the reads,
 * collects them, charges the budget for what was found and only then builds the answer through
 * paperPayload. The ids, records and topics are matched by index alone, so the lists must stay the
 * same length and in the same order.
 */
#include "articles/tools/paper_lookup.h"

#include "ai/providers/tools/tool_context.h"
#include "articles/corpus/article_corpus.h"
#include "view/arxiv_abstract_url.h"

#include <vector>

namespace corvane {
namespace {

constexpr qsizetype kAuthorsCut = 200;
constexpr qsizetype kAbstractCut = 1200;

// A default-constructed JSON value is null, so a missing date or topic keeps its key in the record
// with null as its value.
nlohmann::ordered_json textOrNull(const std::optional<QString>& text) {
  return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json();
}

// The first `cut` code points and "…" when the text is longer.
nlohmann::ordered_json cutText(const std::optional<QString>& text, qsizetype cut) {
  if (!text) return nullptr;
  // Counting in UCS-4 keeps a surrogate pair from being split. With a cut of 200, a text of 200
  // code points comes back whole, and one of 201 gives its first 200 and the ellipsis.
  const QList<uint> points = text->toUcs4();
  if (points.size() <= cut) return text->toStdString();
  return (QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), cut) + QChar(0x2026)).toStdString();
}

} // namespace

nlohmann::ordered_json paperPayload(const PaperRecord& paper, const std::optional<QString>& topic, bool full) {
  nlohmann::ordered_json categories = nlohmann::ordered_json::array();
  for (const QString& category : paper.categories) categories.push_back(category.toStdString());
  nlohmann::ordered_json record = {{"id", paper.id.toStdString()},
                           {"title", paper.title.toStdString()},
                           {"date", textOrNull(paper.created)},
                           {"categories", categories},
                           {"topic", textOrNull(topic)},
                           {"url", arxivAbstractUrl(paper.id).toString().toStdString()}};
  if (full) {
    record["authors"] = cutText(paper.authors, kAuthorsCut);
    record["abstract"] = cutText(paper.abstract, kAbstractCut);
  }
  return record;
}

QCoro::Task<PaperLookup> lookUpPapers(ArticleCorpus& corpus, QStringList ids, bool full, ToolRunContext context) {
  // Every record and topic is requested before any is awaited.
  std::vector<QCoro::Task<std::optional<PaperRecord>>> records;
  std::vector<QCoro::Task<std::optional<QString>>> topics;
  records.reserve(std::size_t(ids.size()));
  topics.reserve(std::size_t(ids.size()));
  for (const QString& id : ids) {
    // A QCoro task starts running when it is called, so this loop launches the reads and the next
    // one only collects them.
    records.push_back(corpus.paperRecord(id));
    topics.push_back(corpus.topicLabel(id));
  }
  std::vector<std::optional<PaperRecord>> papers;
  std::vector<std::optional<QString>> labels;
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::optional<PaperRecord> paper = co_await records[i];
    papers.push_back(std::move(paper));
    std::optional<QString> label = co_await topics[i];
    labels.push_back(std::move(label));
  }
  qint64 foundCount = 0;
  // Counts list positions, not distinct papers: a found id given twice is charged twice.
  for (const auto& paper : papers) foundCount += paper ? 1 : 0;
  context.chargeRead(foundCount);
  PaperLookup lookup;
  for (qsizetype i = 0; i < ids.size(); ++i) {
    const auto& paper = papers[std::size_t(i)];
    if (!paper) {
      lookup.notFound << ids[i];
      continue;
    }
    lookup.records.push_back(paperPayload(*paper, labels[std::size_t(i)], full));
    lookup.found << *paper;
    // Repeats stay in records and found, but touched names a paper once. For ids A, A, B with B
    // unknown, there are two records, one touched id, and B in notFound.
    if (!lookup.touched.contains(paper->id)) lookup.touched << paper->id;
  }
  co_return lookup;
}

} // namespace corvane
