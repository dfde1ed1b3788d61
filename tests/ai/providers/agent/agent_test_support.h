#pragma once

#include "ai/providers/agent/agent_runner.h"
#include "ai/providers/tools/tool_set_registry.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <memory>
#include <stdexcept>

namespace corvane {

inline void PrintTo(AgentRunState state, std::ostream* out) { *out << enumName(state).toStdString(); }
inline void PrintTo(AgentEndReason reason, std::ostream* out) { *out << enumName(reason).toStdString(); }

} // namespace corvane

namespace corvane::test {

using Json = nlohmann::json;

// The body split every `step` bytes, so frames, characters and tags break at odd places.
inline QList<qsizetype> everyFewBytes(const QByteArray& body, qsizetype step) {
  QList<qsizetype> cuts;
  for (qsizetype at = step; at < body.size(); at += step) cuts << at;
  return cuts;
}

// Server-sent events, one "data:" frame per object, ended as OpenAI-style streams end.
inline QByteArray openAiEvents(const QList<Json>& frames) {
  QByteArray body;
  for (const Json& frame : frames) body += "data: " + QByteArray::fromStdString(frame.dump()) + "\n\n";
  return body + "data: [DONE]\n\n";
}

inline Json openAiTextFrame(const QString& text) { return {{"choices", {{{"delta", {{"content", text.toStdString()}}}}}}}; }

inline QByteArray openAiText(const QString& text) { return openAiEvents({openAiTextFrame(text)}); }

// One turn that calls each named tool once, each call whole in one fragment.
inline QByteArray openAiCalls(const QStringList& names, const Json& arguments = Json::object()) {
  Json calls = Json::array();
  for (qsizetype n = 0; n < names.size(); ++n)
    calls.push_back({{"index", n},
                     {"id", "c" + std::to_string(n)},
                     {"function", {{"name", names[n].toStdString()}, {"arguments", arguments.dump()}}}});
  return openAiEvents({{{"choices", {{{"delta", {{"tool_calls", calls}}}}}}}});
}

// A model on the loopback server that speaks one provider's dialect: each request takes the next
// scripted reply, and every request is kept for the test to read.
struct ScriptedModel {
  LoopbackHttpServer server{false};
  QString provider;
  QString model = QStringLiteral("m");

  explicit ScriptedModel(QString providerId) : provider(std::move(providerId)) {}

  AiSettings settings() const {
    AiSettings s = AiSettings::defaults().copyWith({.baseUrl = server.baseUrl() + "v1", .apiKey = QStringLiteral("sk-test"),
                                                    .model = model, .providerId = provider});
    s.cloudConsent = {provider};
    return s;
  }
  QByteArray path() const {
    if (provider == QLatin1String("anthropic")) return "/v1/messages";
    if (provider == QLatin1String("ollama")) return "/api/chat";
    return "/v1/chat/completions";
  }
  QByteArray contentType() const { return provider == QLatin1String("ollama") ? "application/x-ndjson" : "text/event-stream"; }

  // Each reply sent in pieces of `step` bytes (0: whole).
  void script(const QList<QByteArray>& replies, qsizetype step = 0) {
    QList<CannedResponse> canned;
    for (const QByteArray& body : replies) {
      CannedResponse response{.contentType = contentType(), .body = body};
      if (step > 0) {
        response.cuts = everyFewBytes(body, step);
        response.chunked = true;
      }
      canned << response;
    }
    server.script(path(), canned);
  }

  std::shared_ptr<AiClient> client(RecommendedModelLookup catalogue = {}, ContextFitter fitter = {}) const {
    AiClientParts parts;
    parts.catalogue = std::move(catalogue);
    parts.fitter = std::move(fitter);
    parts.timer = [](std::chrono::milliseconds, std::shared_ptr<CancelToken>) -> QCoro::Task<> { co_return; };
    return AiClient::create(settings(), parts);
  }

  int requestCount() const { return int(server.requests().size()); }
  Json body(int request) const { return Json::parse(server.requests().at(request).body.toStdString()); }
  Json messages(int request) const {
    const Json b = body(request);
    return b.at("messages");
  }
};

// A tool set that serves any model, is always ready unless told otherwise, and grants everything.
class RecordingToolSet : public ToolSet {
 public:
  QString setName = QStringLiteral("articles");
  QList<ModelTool> offered;
  ToolSetReadiness readiness{true, {}};
  bool throwsOnPrepare = false;
  bool serves = true;
  bool on = true;

  QString name() const override { return setName; }
  QCoro::Task<ToolSetReadiness> prepare(ToolRunContext) override {
    if (throwsOnPrepare) throw std::runtime_error("prepare failed");
    co_return readiness;
  }
  QCoro::Task<QList<ModelTool>> tools(ToolRunContext) override {
    QList<ModelTool> copy = offered;
    co_return copy;
  }
  SandboxPolicy policy() const override { return SandboxPolicy{.localFiles = true, .egress = true, .mapWrite = true}; }
  qint64 readLimit() const override { return 1000; }
  bool servesModel(const std::optional<RecommendedModel>&) const override { return serves; }
  bool switchedOn() const override { return on; }
};

// Every call a recording tool received, in order.
struct ToolCalls {
  QList<std::pair<QString, Json>> received;
  QStringList names() const {
    QStringList names;
    for (const auto& [name, arguments] : received) names << name;
    return names;
  }
};

using ToolBehaviour = std::function<QCoro::Task<ToolResult>(Json arguments, ToolRunContext context)>;

inline const Json& testToolSchema() {
  static const Json schema = Json::parse(R"({"type": "object", "properties": {"query": {"type": "string"},
    "limit": {"type": "integer"}}, "required": []})");
  return schema;
}

// A tool that records its arguments, then answers as `behaviour` says ({"found": 2} by default).
inline ModelTool recordingTool(const QString& name, std::shared_ptr<ToolCalls> calls, ToolBehaviour behaviour = {},
                               bool terminal = false) {
  return ModelTool{name, QStringLiteral("Finds things."), testToolSchema(), terminal,
                   [name, calls, behaviour](Json arguments, ToolRunContext context) -> QCoro::Task<ToolResult> {
                     calls->received.append({name, arguments});
                     if (behaviour) co_return co_await behaviour(std::move(arguments), std::move(context));
                     co_return ToolSuccess{Json{{"found", 2}}, {}};
                   }};
}

// The events a runner announced, in order.
struct EventLog {
  QList<AgentEvent> events;
  void listen(AgentRunner& runner) {
    QObject::connect(&runner, &AgentRunner::eventOccurred, &runner, [this](const AgentEvent& event) { events << event; });
  }
  QStringList kinds() const {
    QStringList kinds;
    for (const AgentEvent& event : events) kinds << enumName(event.kind);
    return kinds;
  }
  QString text() const {
    QString text;
    for (const AgentEvent& event : events)
      if (event.kind == AgentEvent::Kind::textArrived) text += event.text;
    return text;
  }
};

} // namespace corvane::test
