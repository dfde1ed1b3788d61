#pragma once

#include "ai/providers/chat_message.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// What the chat panel of one chat key draws. A value: every change publishes a new one.
struct ChatState {
  QList<ChatMessage> messages;
  bool generating = false;
  bool lookingUpArticles = false;
  std::optional<QString> error;
  // How many earlier messages the last request left out.
  int omittedCount = 0;

  struct Changes {
    std::optional<QList<ChatMessage>> messages;
    std::optional<bool> generating;
    std::optional<bool> lookingUpArticles;
    // Always taken: a copy made without an error clears it.
    std::optional<QString> error;
    std::optional<int> omittedCount;
  };
  ChatState copyWith(Changes changes) const;

  bool busy() const { return generating || lookingUpArticles; }
  // The message with that id, or null.
  const ChatMessage* find(const QString& id) const;

  bool operator==(const ChatState&) const = default;
};

} // namespace corvane
