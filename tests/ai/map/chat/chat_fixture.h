#pragma once

#include "ai/map/chat/chat_controller.h"
#include "ai/map/extend/extend_replies.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "commands_fixture.h"
#include "settings/ai_settings_source.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QList>

namespace corvane::test {

// A chat about map "m" of the commands fixture (sheet "s": r with a and b, a with a1) against a
// scripted model on the loopback server, over the real encrypted database and the map's queue.
class ChatFixture : public CommandsFixture {
 protected:
  ChatFixture() {
    listOwnModel(model);
    settings.set(model.settings().copyWith({.loaded = true}));
  }

  ChatServices services() {
    return ChatServices{.histories = &histories,
                        .settings = &settings,
                        .jobs = &jobs,
                        .client = [this] { return model.client(catalogue); },
                        .articleToolsUsable = toolsUsable,
                        .articleAgent = articleAgent,
                        .grounding = grounding,
                        .learnedContext = learned};
  }
  std::shared_ptr<ChatController> makeController(const QString& key = QStringLiteral("map:m")) {
    return std::make_shared<ChatController>(services(), key);
  }
  ChatSubject mapSubject() { return ChatSubject{"m", document(), std::nullopt, {}}; }
  ChatSubject nodeSubject(const QString& nodeId) {
    const MapDocument map = document();
    return ChatSubject{"m", map, stored(nodeId), map.nodes};
  }
  // Sends and waits for the turn and its saves to end.
  void ask(ChatController& chat, const QString& text, const ChatSubject& subject) {
    ASSERT_TRUE(chat.send(text, subject)) << chat.state().error.value_or("").toStdString();
    awaitTask(chat.whenIdle());
  }
  bool modelFree() const { return jobs.current().kind == AiActivityKind::none; }

  // The bodies of the chat requests the server got, the model listings left out.
  QList<Json> chatRequests() const {
    QList<Json> bodies;
    for (const RecordedRequest& request : model.server.requests())
      if (request.path == model.path()) bodies << Json::parse(request.body.toStdString());
    return bodies;
  }
  // The role and content of each message of one chat request.
  QStringList sent(int request) const {
    QStringList lines;
    const QList<Json> requests = chatRequests();
    for (const Json& message : requests.at(request).at("messages"))
      lines << QString::fromStdString(message.at("role").get<std::string>() + ": " + message.at("content").get<std::string>());
    return lines;
  }
  // Every stored chat row's columns as text, revision columns left out unless asked for.
  QStringList storedRows(const QString& table = QStringLiteral("map_chat_messages"), bool withRevisions = false);

  ScriptedModel model{QStringLiteral("openai")};
  RecommendedModelLookup catalogue;
  AiSettingsSource settings;
  AiJobRegistry jobs;
  std::function<bool(const AiSettings&)> toolsUsable;
  ArticleAgentRun articleAgent;
  ChatGroundingLookup grounding;
  LearnedContextLookup learned;
};

} // namespace corvane::test
