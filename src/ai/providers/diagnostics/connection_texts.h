#pragma once

#include "ai/providers/diagnostics/connection_test_state.h"
#include "ai/providers/model_profile.h"
#include "settings/ai_settings.h"

#include <QStringList>

#include <chrono>
#include <exception>

namespace corvane {

class HttpClientException;

// The HTTP client's failure held by `error`, or null for any other failure; valid while `error` is.
const HttpClientException* httpFailureOf(const std::exception_ptr& error);

// Below a second "850 ms", else "1.2 s".
QString formatElapsed(std::chrono::milliseconds duration);
// Always seconds with one decimal: "0.4 s".
QString formatSeconds(std::chrono::milliseconds duration);

// Whether the listed ids hold the configured model. LM Studio lists a model under its own
// publisher, so there the name after the last "/" is enough.
bool modelListContains(const AiSettings& settings, const QStringList& ids);

// Whether the model lives in a runtime on this computer: always for Ollama, for LM Studio when
// its address is this computer's loopback.
bool usesLocalRuntimeEndpoint(const AiSettings& settings);

// How long the test's completion may take: a catalogue model's load budget and `extra`, else
// `fallback`. A local model may first have to be loaded.
std::chrono::milliseconds connectionTestTimeout(const AiSettings& settings, const RecommendedModelLookup& catalogue,
                                                std::chrono::milliseconds fallback = std::chrono::seconds(60),
                                                std::chrono::milliseconds extra = std::chrono::seconds(30));

// The one sentence that explains a failed stage.
QString connectionFailureMessage(const std::exception_ptr& error, const QStringList& ids, const QString& baseUrl,
                                 const QString& model, LlmDiagnosticStage stage, const QString& providerId = {},
                                 const QString& apiKey = {});

// The sentence for a local runtime that is not installed, not running or lacks the model; empty
// for none.
QString runtimeFaultMessage(LocalRuntimeFault fault, const QString& label, const QStringList& ids, const QString& model);

} // namespace corvane
