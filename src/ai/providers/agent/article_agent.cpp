/*
 * Runs one chat turn with the article tools and turns the way the run ended into an answer, a
 * reason or nothing. runArticleAgent checks that the tool set can be used, hands a request to an
 * AgentRunner, awaits it and maps the final state to an outcome or an exception. The papers in the
 * outcome are read from the finished conversation, while the ids come from a set shared with the
 * tools' run context. citesPapers is handed to the runner as the test for answers that need tools.
 */
#include "ai/providers/agent/article_agent.h"

#include "ai/providers/agent/agent_runner.h"
#include "ai/providers/ai_errors.h"
#include "app/log/json_depth.h"
#include "app/log/log.h"

#include <QRegularExpression>

namespace corvane {

namespace {

const QString kArticles = QStringLiteral("articles");

// The papers of one arXiv tool's result text: its "papers" list, or the result as one paper.
void addPapers(const QString& toolName, const QString& text, QList<PaperSource>& papers, QSet<QString>& seen) {
  // Results are chosen by the tool's name, so the papers of a tool count only when that name
  // starts with "arxiv_".
  if (!toolName.startsWith(QStringLiteral("arxiv_"))) return;
  const std::string utf8 = text.toStdString();
  // Copying a deeply nested value recurses once per level.
  if (jsonTooDeepAt(utf8) >= 0) return;
  // With exceptions off, malformed text parses to a discarded value, which is not an object and so
  // adds no paper.
  const nlohmann::json result = nlohmann::json::parse(utf8, nullptr, false);
  if (!result.is_object()) return;
  const auto list = result.find("papers");
  // A result without a "papers" array is wrapped in a list of one, so a single fetched paper and a
  // list of hits go through the same loop and the same field checks.
  const nlohmann::json entries = list != result.end() && list->is_array() ? *list : nlohmann::json::array({result});
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    const auto id = entry.find("id");
    const auto title = entry.find("title");
    const auto url = entry.find("url");
    if (id == entry.end() || title == entry.end() || url == entry.end() || !id->is_string() || !title->is_string() ||
        !url->is_string())
      continue;
    const QString arxivId = QString::fromStdString(id->get<std::string>());
    // The first appearance wins: a paper found by a search and fetched later keeps the title and
    // url of the search result.
    if (seen.contains(arxivId)) continue;
    seen.insert(arxivId);
    papers.append({arxivId, QString::fromStdString(title->get<std::string>()), QString::fromStdString(url->get<std::string>())});
  }
}

} // namespace

AgentLimits articleAgentLimits() {
  return AgentLimits{.maxTurns = 6, .timeBudget = std::chrono::seconds(600), .maxToolCalls = 8, .maxToolCallsPerTurn = std::nullopt,
                     .outputReserve = 8192};
}

bool citesPapers(const QString& text) {
  // The word boundaries make "paper" and "2401.12345" match but not "newspaper" or "paperwork".
  // "et al." has no closing boundary, since a full stop followed by a space is none.
  static const QRegularExpression pattern(QStringLiteral(R"(\barxiv\b|\b\d{4}\.\d{4,5}\b|\bet al\.|\bpapers?\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(text).hasMatch();
}

QList<PaperSource> collectReturnedPapers(const QList<RequestMessage>& conversation) {
  QList<PaperSource> papers;
  QSet<QString> seen;
  for (const RequestMessage& message : conversation) {
    if (const auto* native = std::get_if<ToolResultMessage>(&message)) {
      if (!native->isError) addPapers(native->toolName, native->content, papers, seen);
    } else if (const auto* text = std::get_if<TextToolResults>(&message)) {
      // The text protocol marks no errors; an error result holds no paper and adds none.
      for (const TextToolResult& result : text->results) addPapers(result.toolName, result.text, papers, seen);
    }
  }
  return papers;
}

QCoro::Task<std::optional<ArticleAgentOutcome>> runArticleAgent(ArticleAgentServices services, QString systemPrompt,
                                                                QList<ChatMessage> messages, AiSettings settings,
                                                                std::shared_ptr<CancelToken> cancel, bool insistOnTools,
                                                                AgentEventListener listener) {
  const std::shared_ptr<ToolSet> articles = services.toolSets ? services.toolSets->find(kArticles) : nullptr;
  // A null registry leaves articles null, so the first test returns before the registry is
  // dereferenced.
  if (!articles || !articleToolsUsable(*services.toolSets, services.client->parts().catalogue, settings)) co_return std::nullopt;

  // The runner lives only as long as this call, so the listener hears nothing after it returns.
  AgentRunner runner(services.client, settings, services.clock);
  if (listener) QObject::connect(&runner, &AgentRunner::eventOccurred, &runner, listener);

  AgentRunRequest request;
  request.systemPrompt = std::move(systemPrompt);
  request.messages = std::move(messages);
  request.toolSets = {articles};
  request.limits = articleAgentLimits();
  request.toolContext = ToolRunContext::init(cancel);
  request.insistOnTools = insistOnTools;
  if (insistOnTools) request.requiredTool = QStringLiteral("arxiv_get_papers");
  else request.answerNeedsTools = citesPapers;
  // The request is moved into the run below, so the shared set is kept here to read the ids once
  // the run is over.
  const std::shared_ptr<TouchedSet> touched = request.toolContext.touched;

  std::optional<AgentRunResult> ran;
  std::exception_ptr failure;
  try {
    ran = co_await runner.run(std::move(request));
  } catch (const NoToolCallError& refused) {
    // ran stays empty on this path, which becomes the "answer without the article tools" result.
    // Other exceptions, AgentTimeout among them, reach the caller.
    Log::warn(QStringLiteral("[agent] the model did not call a tool; answering without them"),
              {IdLogField(QStringLiteral("model"), refused.model())});
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  if (!ran) co_return std::nullopt;
  const AgentRunResult& result = *ran;
  switch (result.state) {
    case AgentRunState::cancelled: throw HttpClientException(HttpFailureKind::cancelled, QStringLiteral("cancelled"));
    case AgentRunState::failed: std::rethrow_exception(result.error);
    case AgentRunState::stopped:
      if (result.reason == AgentEndReason::noTools) {
        const auto reason = result.unavailableToolSets.constFind(kArticles);
        // A disabled set is treated like a missing one and gives none; another recorded reason is
        // passed on in an outcome with no answer.
        if (reason != result.unavailableToolSets.constEnd() && *reason != QStringLiteral("disabled"))
          co_return ArticleAgentOutcome{*reason, {}, {}, {}};
        co_return std::nullopt;
      }
      // A run stopped for another reason still returns its answer and papers, just as a finished
      // one does.
      break;
    case AgentRunState::finished: break;
  }
  co_return ArticleAgentOutcome{std::nullopt, result.answer, collectReturnedPapers(result.messages), touched->texts()};
}

} // namespace corvane
