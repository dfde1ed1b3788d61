#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace corvane {

enum class MessageRole { system, user, assistant };

// The role's name, which is also what goes on the wire.
QString enumName(MessageRole role);

// An arXiv paper a reply drew on.
struct PaperSource {
  QString arxivId;
  QString title;
  QString url;  // the abstract page
  bool operator==(const PaperSource&) const = default;
};

// One message of a chat, as shown and as sent. Only the role and the text go to a model.
struct ChatMessage {
  QString id;
  MessageRole role = MessageRole::user;
  QString text;
  QString html;
  QDateTime createdAt;
  bool streaming = false;
  QString modelName;
  QString rawPrompt;
  QString rawResponse;
  QString reasoning;
  QString toolActivity;  // shown while a tool runs and the reply has no text yet
  QList<PaperSource> sources;
  bool withoutArticleData = false;  // answered without the article data it would have used

  // A new user message with a fresh random id, created now, not streaming.
  static ChatMessage user(QString text, QString rawPrompt = {});
  static ChatMessage assistant(QString text = {}, QString modelName = {}, QDateTime createdAt = QDateTime::currentDateTimeUtc(),
                               bool streaming = false);
  static ChatMessage system(QString text, QString id = {});

  bool operator==(const ChatMessage&) const = default;
};

} // namespace corvane
