#include "ai/providers/ai_errors.h"
#include "ai/providers/diagnostics/connection_test_state.h"
#include "ai/providers/diagnostics/connection_texts.h"
#include "app/log/errors.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

AiSettings withProvider(const char* provider, const char* baseUrl, const char* model = "m") {
  return AiSettings::defaults().copyWith(
      {.baseUrl = QString::fromUtf8(baseUrl), .model = QString::fromUtf8(model), .providerId = QString::fromUtf8(provider)});
}

} // namespace

TEST(ConnectionTexts, DurationsRead) {
  EXPECT_EQ(formatElapsed(0ms), "0 ms");
  EXPECT_EQ(formatElapsed(999ms), "999 ms");
  EXPECT_EQ(formatElapsed(1000ms), "1.0 s");
  EXPECT_EQ(formatElapsed(12345ms), "12.3 s");
  EXPECT_EQ(formatSeconds(420ms), "0.4 s");
  EXPECT_EQ(formatSeconds(61050ms), "61.0 s");
}

TEST(ConnectionTexts, ModelMatchingAndLocalEndpoints) {
  const QStringList ids{"lmstudio-community/qwen2.5-7b", "llama3:8b"};
  EXPECT_TRUE(modelListContains(withProvider("lmstudio", "", "qwen/qwen2.5-7b"), ids));
  EXPECT_TRUE(modelListContains(withProvider("lmstudio", "", "qwen2.5-7b"), ids));
  EXPECT_FALSE(modelListContains(withProvider("openai", "", "qwen/qwen2.5-7b"), ids));
  EXPECT_TRUE(modelListContains(withProvider("ollama", "", "llama3:8b"), ids));
  EXPECT_FALSE(modelListContains(withProvider("ollama", "", "llama3"), ids));

  const struct {
    const char* provider;
    const char* baseUrl;
    bool local;
  } cases[] = {
      {"ollama", "http://192.168.1.9:11434/v1", true},
      {"lmstudio", "http://localhost:1234/v1", true},
      {"lmstudio", " HTTP://127.0.0.1:1234 ", true},
      {"lmstudio", "http://[::1]:1234/v1", true},
      {"lmstudio", "http://[fd00::1]:1234/v1", false},
      {"lmstudio", "http://localhost.example.com:1234/v1", false},
      {"lmstudio", "http://192.168.1.9:1234/v1", false},
      {"custom", "http://localhost:8080/v1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(usesLocalRuntimeEndpoint(withProvider(c.provider, c.baseUrl)), c.local) << c.baseUrl;
}

TEST(ConnectionTexts, CompletionTimeOutFollowsTheCatalogue) {
  const RecommendedModelLookup catalogue = [](const QString& runtime, const QString& model) -> std::optional<RecommendedModel> {
    if (runtime != QLatin1String("ollama") || model != QLatin1String("qwen2.5:7b")) return std::nullopt;
    RecommendedModel entry;
    entry.replyBudget = 480s;
    entry.loadBudget = 240s;
    return entry;
  };
  EXPECT_EQ(connectionTestTimeout(withProvider("ollama", "", "qwen2.5:7b"), catalogue), 270s);
  EXPECT_EQ(connectionTestTimeout(withProvider("ollama", "", "other"), catalogue), 60s);
  EXPECT_EQ(connectionTestTimeout(withProvider("openai", "", "qwen2.5:7b"), catalogue), 60s);
}

TEST(ConnectionTexts, FailureAndFaultSentences) {
  const QStringList nine{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
  const auto notListed = std::make_exception_ptr(ModelNotListedError(QStringLiteral("Selected \"m\". Server lists: a")));
  EXPECT_EQ(connectionFailureMessage(notListed, nine, "https://h", "m", LlmDiagnosticStage::model),
            "Model \"m\" is not available on this server. Available: a, b, c, d, e, f, g, h, ….");
  EXPECT_EQ(connectionFailureMessage(notListed, nine.mid(0, 8), "https://h", "m", LlmDiagnosticStage::model),
            "Model \"m\" is not available on this server. Available: a, b, c, d, e, f, g, h.");
  EXPECT_EQ(connectionFailureMessage(notListed, {}, "https://h", "m", LlmDiagnosticStage::model),
            "Model \"m\" is not available on this server. It lists no models at all.");

  const auto refused = std::make_exception_ptr(HttpClientException(HttpFailureKind::connectionError, "refused"));
  EXPECT_TRUE(connectionFailureMessage(refused, {}, "https://h", "m", LlmDiagnosticStage::endpoint).startsWith("Cannot reach https://h — "));
  const auto late = std::make_exception_ptr(HttpClientException(HttpFailureKind::receiveTimeout, "late"));
  EXPECT_TRUE(connectionFailureMessage(late, {}, "https://h", "m", LlmDiagnosticStage::endpoint).startsWith("No answer within 10s"));
  EXPECT_TRUE(connectionFailureMessage(late, {}, "https://h", "m", LlmDiagnosticStage::completion).startsWith("The server accepted"));

  EXPECT_EQ(runtimeFaultMessage(LocalRuntimeFault::modelNotDownloaded, "LM Studio", nine, "q"),
            "\"q\" is not downloaded yet, so LM Studio cannot serve it. Download it to use it, or pick one that is already there. "
            "LM Studio has: a, b, c, d, e, f, g, h, ….");
  EXPECT_EQ(runtimeFaultMessage(LocalRuntimeFault::none, "LM Studio", nine, "q"), "");
}

TEST(ConnectionTestReport, ListsEveryStageAndTheTexts) {
  ConnectionTestState state;
  state.phase = LlmDiagnosticPhase::failed;
  state.baseUrl = "http://127.0.0.1:11434/v1";
  state.model = "llama3";
  state.elapsed = 1234ms;
  state.stages = {{LlmDiagnosticStage::endpoint, LlmDiagnosticStatus::passed, "12 ms", 12ms},
                  {LlmDiagnosticStage::auth, LlmDiagnosticStatus::passed, "no key required", std::nullopt},
                  {LlmDiagnosticStage::model, LlmDiagnosticStatus::failed, std::nullopt, std::nullopt},
                  {LlmDiagnosticStage::completion, LlmDiagnosticStatus::notChecked, std::nullopt, std::nullopt}};
  state.userMessage = "Model \"llama3\" is not available on this server. It lists no models at all.";
  state.technicalDetail = "Selected \"llama3\". Server lists: ";
  EXPECT_EQ(connectionTestReport(state),
            "LLM connection test\n"
            "Base URL: http://127.0.0.1:11434/v1\n"
            "Model: llama3\n"
            "Result: failed (1234 ms)\n"
            "- Endpoint reachable: passed — 12 ms\n"
            "- Authentication accepted: passed — no key required\n"
            "- Model available: failed\n"
            "- Test reply received: notChecked\n"
            "Error: Model \"llama3\" is not available on this server. It lists no models at all.\n"
            "Raw: Selected \"llama3\". Server lists: \n");

  state.technicalDetail = QString();
  state.userMessage.reset();
  EXPECT_FALSE(connectionTestReport(state).contains("Raw:"));
  EXPECT_FALSE(connectionTestReport(state).contains("Error:"));
  EXPECT_EQ(connectionTestReport(ConnectionTestState{}), "LLM connection test\nBase URL: \nModel: \nResult: idle (0 ms)\n");
}

TEST(PhaseRowStatus, FollowsTheStageAtEachPosition) {
  ConnectionTestState state;
  state.stages = {{LlmDiagnosticStage::endpoint, LlmDiagnosticStatus::passed, std::nullopt, std::nullopt},
                  {LlmDiagnosticStage::auth, LlmDiagnosticStatus::running, std::nullopt, std::nullopt},
                  {LlmDiagnosticStage::model, LlmDiagnosticStatus::failed, std::nullopt, std::nullopt},
                  {LlmDiagnosticStage::completion, LlmDiagnosticStatus::notChecked, std::nullopt, std::nullopt}};
  QStringList rows;
  for (int position = -1; position <= 4; ++position) rows << enumName(phaseRowStatus(state, position));
  EXPECT_EQ(rows, (QStringList{"pending", "done", "active", "failed", "skipped", "pending"}));
  EXPECT_EQ(phaseRowStatus(ConnectionTestState{}, 0), PhaseRowStatus::pending) << "the idle state has no stages";
}
