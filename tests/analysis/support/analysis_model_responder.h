#pragma once

#include "ai/providers/ai_client.h"
#include "support/loopback_http_server.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corvane::testing {

// One model turn as the responder answers it.
struct ResponderTurn {
  static ResponderTurn calls(std::vector<std::pair<QString, nlohmann::json>> calls);
  static ResponderTurn call(const QString& name, nlohmann::json arguments = nlohmann::json::object()) {
    return calls({{name, std::move(arguments)}});
  }
  static ResponderTurn text(const QString& text);
  static ResponderTurn httpError(int status);
  // Headers and then nothing: the reply stays open until the client gives up on it.
  static ResponderTurn held();

  test::CannedResponse response;
};

// A supported analysis model behind Ollama's chat on the loopback server: each request takes the
// next scripted turn (the last one repeats), and every request is recorded. The runtime's model
// list names the analysis model unless a test says otherwise.
class AnalysisModelResponder {
 public:
  AnalysisModelResponder();

  // The runtime's model list names these; `meanwhile` runs as each list is asked for.
  void listModels(const QStringList& models, std::function<void()> meanwhile = {});
  // The model list answers with a server error: the runtime reads as not answering.
  void failModelList();

  void script(const QList<ResponderTurn>& turns);
  // Answers by the "(key …)" of each request's task, "digest" for a request naming none: each
  // request for a key takes that key's next turn (the last one repeats); a key not in the table
  // gets an HTTP 500. The keys of the questions asked are recorded, once for each question.
  void answerByKey(QHash<QString, QList<ResponderTurn>> table);
  const QStringList& keysAsked() const { return *keysAsked_; }
  AiSettings settings() const { return settingsAt(server_.baseUrl() + "v1"); }
  // A client whose catalogue knows the model as proven at calling tools.
  std::shared_ptr<AiClient> client() const { return clientFor(settings()); }
  // The same for a process of its own that talks to this responder at `baseUrl`.
  static AiSettings settingsAt(const QString& baseUrl);
  static std::shared_ptr<AiClient> clientFor(const AiSettings& settings);

  int requestCount() const { return int(server_.requests().size()); }
  // How many requests went to `path` (the runtime's own calls, such as a model's pull).
  int requestsTo(const QByteArray& path) const {
    int count = 0;
    for (const test::RecordedRequest& request : server_.requests()) count += request.path == path ? 1 : 0;
    return count;
  }
  nlohmann::json messages(int request) const;
  // Every request's text as sent, for checking what never reached the model.
  QByteArray body(int request) const { return server_.requests().at(request).body; }

 private:
  test::LoopbackHttpServer server_{false};
  std::shared_ptr<QStringList> keysAsked_ = std::make_shared<QStringList>();
};

} // namespace corvane::testing
