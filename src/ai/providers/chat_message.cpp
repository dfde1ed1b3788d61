/*
 * Creates chat messages by role, filling in an id and a creation time, and gives each role its
 * wire name. Fields a factory does not set keep their defaults from the struct.
 */
#include "ai/providers/chat_message.h"

#include <QUuid>

namespace corvane {

// There is no default case, so a compiler can warn about a role added without a name; such a role
// would get the empty string at the end.
QString enumName(MessageRole role) {
  switch (role) {
    case MessageRole::system: return QStringLiteral("system");
    case MessageRole::user: return QStringLiteral("user");
    case MessageRole::assistant: return QStringLiteral("assistant");
  }
  return {};
}

namespace {

// Random for each call, so two messages with the same text still compare unequal.
QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace

ChatMessage ChatMessage::user(QString text, QString rawPrompt) {
  ChatMessage message;
  message.id = freshId();
  message.role = MessageRole::user;
  message.text = std::move(text);
  message.rawPrompt = std::move(rawPrompt);
  message.createdAt = QDateTime::currentDateTimeUtc();
  return message;
}

// The time comes from the caller and is kept as given. With no arguments this makes an empty
// message, ready to be filled as a reply arrives.
ChatMessage ChatMessage::assistant(QString text, QString modelName, QDateTime createdAt, bool streaming) {
  ChatMessage message;
  message.id = freshId();
  message.role = MessageRole::assistant;
  message.text = std::move(text);
  message.modelName = std::move(modelName);
  message.createdAt = std::move(createdAt);
  message.streaming = streaming;
  return message;
}

// A given id is kept without any check that it is unique; an empty one is replaced by a fresh
// random id.
ChatMessage ChatMessage::system(QString text, QString id) {
  ChatMessage message;
  message.id = id.isEmpty() ? freshId() : std::move(id);
  message.role = MessageRole::system;
  message.text = std::move(text);
  message.createdAt = QDateTime::currentDateTimeUtc();
  return message;
}

} // namespace corvane
