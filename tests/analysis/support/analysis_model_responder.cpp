/*
 * Plays an Ollama model on a loopback server: replies are canned as turns, and the chat route
 * either plays them in sequence or picks them by the key named in the request. In keyed mode the
 * handler reads that key from the conversation, notes it if the model has not answered yet, and
 * takes the next turn from a table kept across requests. The client built here has a catalogue of
 * one model and a timer that does not wait.
 */
#include "analysis_model_responder.h"

#include "analysis/engine/setup/analysis_models.h"

namespace corvane::testing {
namespace {

using nlohmann::json;

constexpr const char* kChatPath = "/api/chat";
constexpr const char* kTagsPath = "/api/tags";

// The whole answer goes out as one JSON line with done set, so it reads as a complete reply and
// not as a piece of a stream.
test::CannedResponse ndjson(const json& message) {
  test::CannedResponse response;
  response.contentType = "application/x-ndjson";
  response.body = QByteArray::fromStdString(json({{"message", message}, {"done", true}}).dump()) + "\n";
  return response;
}

// The key a request's task names, "digest" when it names none, and whether the model has answered
// in this conversation yet.
std::pair<QString, bool> keyOfRequest(const QByteArray& body) {
  const json messages = json::parse(body.toStdString(), nullptr, false).value("messages", json::array());
  QString key = QStringLiteral("digest");
  bool answered = false;
  for (const json& message : messages) {
    if (message.value("role", "") == "assistant") answered = true;
    if (message.value("role", "") != "user") continue;
    const QString text = QString::fromStdString(message.value("content", ""));
    const qsizetype at = text.indexOf(QStringLiteral("(key "));
    // The first key found stays; later messages are still read because an assistant message may
    // follow.
    if (at < 0 || key != u"digest") continue;
    const qsizetype end = text.indexOf(u')', at);
    // The marker is 5 characters long: in "(key layer.l4)" it starts at 0 and the closing bracket
    // is at 13, so 8 characters from 5 give layer.l4.
    key = text.mid(at + 5, end - at - 5);
  }
  return {key, answered};
}

QString supportedModel() { return *defaultAnalysisModel(QStringLiteral("ollama")); }

} // namespace

ResponderTurn ResponderTurn::calls(std::vector<std::pair<QString, json>> calls) {
  json list = json::array();
  for (auto& [name, arguments] : calls) list.push_back({{"function", {{"name", name.toStdString()}, {"arguments", std::move(arguments)}}}});
  return {ndjson({{"role", "assistant"}, {"content", ""}, {"tool_calls", std::move(list)}})};
}

ResponderTurn ResponderTurn::text(const QString& text) { return {ndjson({{"role", "assistant"}, {"content", text.toStdString()}})}; }

ResponderTurn ResponderTurn::httpError(int status) {
  test::CannedResponse response;
  response.status = status;
  response.body = R"({"error":"the server is busy"})";
  return {response};
}

ResponderTurn ResponderTurn::held() {
  test::CannedResponse response;
  response.contentType = "application/x-ndjson";
  response.sendLength = false;
  response.chunked = true;
  response.ending = test::CannedResponse::Ending::hold;
  return {response};
}

AnalysisModelResponder::AnalysisModelResponder() { listModels({supportedModel()}); }

void AnalysisModelResponder::listModels(const QStringList& models, std::function<void()> meanwhile) {
  json list = json::array();
  for (const QString& model : models) list.push_back({{"name", model.toStdString()}});
  const QByteArray body = QByteArray::fromStdString(json({{"models", list}}).dump());
  // meanwhile runs before the reply is returned, so what it changes happens while the client still
  // waits for the list.
  server_.route(kTagsPath, [body, meanwhile = std::move(meanwhile)](const test::RecordedRequest&) {
    if (meanwhile) meanwhile();
    return test::CannedResponse{.body = body};
  });
}

void AnalysisModelResponder::failModelList() {
  server_.route(kTagsPath, [](const test::RecordedRequest&) { return ResponderTurn::httpError(500).response; });
}

void AnalysisModelResponder::script(const QList<ResponderTurn>& turns) {
  QList<test::CannedResponse> replies;
  for (const ResponderTurn& turn : turns) replies << turn.response;
  server_.script(kChatPath, replies);
}

void AnalysisModelResponder::answerByKey(QHash<QString, QList<ResponderTurn>> table) {
  auto turns = std::make_shared<QHash<QString, QList<ResponderTurn>>>(std::move(table));
  // The table and the key list are held through shared pointers, so turns used up stay used up
  // between requests and the handler needs no pointer to the responder.
  server_.route(kChatPath, [turns, asked = keysAsked_](const test::RecordedRequest& request) {
    const auto [key, answered] = keyOfRequest(request.body);
    // A follow-up in the same conversation carries the assistant's earlier message and is not
    // noted again. A key is noted even when the table lacks it.
    if (!answered) *asked << key;
    auto found = turns->find(key);
    if (found == turns->end() || found->isEmpty()) return ResponderTurn::httpError(500).response;
    // With {held, leaf}, the first request removes held and each later one gets leaf, which stays
    // in the list.
    return found->size() > 1 ? found->takeFirst().response : found->first().response;
  });
}

AiSettings AnalysisModelResponder::settingsAt(const QString& baseUrl) {
  return AiSettings::defaults().copyWith({.baseUrl = baseUrl, .model = supportedModel(), .providerId = QStringLiteral("ollama")});
}

std::shared_ptr<AiClient> AnalysisModelResponder::clientFor(const AiSettings& settings) {
  AiClientParts parts;
  parts.catalogue = [](const QString& runtime, const QString& model) -> std::optional<RecommendedModel> {
    if (runtime != u"ollama" || model != supportedModel()) return std::nullopt;
    RecommendedModel entry;
    entry.standing = ToolCallingSupport::proven;
    entry.modelId = model;
    entry.runtime = runtime;
    entry.displayName = QStringLiteral("Qwen 3.8 27B");
    entry.replyBudget = std::chrono::seconds(60);
    return entry;
  };
  // Completes at once, so whatever the client waits for through this timer takes no time.
  parts.timer = [](std::chrono::milliseconds, std::shared_ptr<CancelToken>) -> QCoro::Task<> { co_return; };
  return AiClient::create(settings, parts);
}

// The index counts from zero over the recorded requests, model list calls included; a body without
// messages throws.
json AnalysisModelResponder::messages(int request) const {
  return json::parse(server_.requests().at(request).body.toStdString()).at("messages");
}

} // namespace corvane::testing
