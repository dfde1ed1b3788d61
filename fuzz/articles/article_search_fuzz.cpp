// What search and grounding read from outside: the first byte picks the reader (a bucket's
// posting record scored as a term, the category graph, the model's search-terms reply, a query's
// terms, a model's text checked for citations).
#include "app/log/json_depth.h"
#include "articles/corpus/category_graph.h"
#include "articles/corpus/query_terms.h"
#include "articles/corpus/search_query.h"
#include "articles/corpus/search_scoring.h"
#include "articles/grounding/citation_check.h"
#include "articles/grounding/search_terms_prompt.h"

#include <cstddef>
#include <cstdint>

namespace {

// As the store's reader does: too deep a value is refused before the recursive parser sees it.
nlohmann::json parsedOrNull(const QByteArray& bytes) {
  if (corvane::jsonTooDeepAt(std::string_view(bytes.constData(), std::size_t(bytes.size()))) >= 0) return nullptr;
  return nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  switch (data[0] % 5) {
    case 0: {
      const nlohmann::json record = parsedOrNull(bytes);
      (void)corvane::decodePostings(record);
      const std::vector<corvane::ScoredTerm> terms{{1.5, true, {record, record}}, {0.5, false, {record}}};
      (void)corvane::scoreArticleHits(terms, 1, 1 + data[0] % 10, data[0] & 8 ? std::optional<int>(2020) : std::nullopt);
      break;
    }
    case 1: {
      const corvane::CategoryGraph graph = corvane::parseCategoryGraph(parsedOrNull(bytes));
      for (const QString& code : graph.codes) (void)corvane::relatedCategories(graph, code, 10);
      break;
    }
    case 2:
      (void)corvane::parseSearchTerms(QString::fromUtf8(bytes));
      break;
    case 3: {
      const QString text = QString::fromUtf8(bytes);
      (void)corvane::tokenizeQuery(text);
      (void)corvane::hasSpecificWord(text);
      (void)corvane::weightedQuery({{text, 1.0}, {text.left(text.size() / 2), 0.5}});
      break;
    }
    case 4: {
      const QString text = QString::fromUtf8(bytes);
      const corvane::AllowedPaperIds allowed{QStringLiteral("2409.12345"), QStringLiteral("hep-th/9901001")};
      (void)corvane::normalizeArxivCitations(text, allowed);
      (void)corvane::citesNoneOf(text, allowed);
      break;
    }
  }
  return 0;
}
