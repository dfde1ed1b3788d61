// A tool result as the agent loop reads it back: the papers of native and text-protocol results,
// and the test whether an answer leans on papers.
#include "ai/providers/agent/article_agent.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  corvane::TextToolResults textResults;
  textResults.results.append({QStringLiteral("arxiv_search_papers"), text});
  const QList<corvane::RequestMessage> conversation{
      corvane::ToolResultMessage{QStringLiteral("c0"), QStringLiteral("arxiv_get_papers"), text, false}, textResults};
  const QList<corvane::PaperSource> papers = corvane::collectReturnedPapers(conversation);
  // Both results hold the same papers, and each id is kept once.
  QSet<QString> ids;
  for (const auto& paper : papers) ids.insert(paper.arxivId);
  if (ids.size() != papers.size()) std::abort();
  (void)corvane::citesPapers(text);
  return 0;
}
