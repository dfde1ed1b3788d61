/*
 * Derives the next chat state from the current one and looks messages up by id.
 */
#include "ai/map/chat/chat_state.h"

namespace corvane {

ChatState ChatState::copyWith(Changes changes) const {
  ChatState next;
  next.messages = changes.messages ? std::move(*changes.messages) : messages;
  next.generating = changes.generating.value_or(generating);
  next.lookingUpArticles = changes.lookingUpArticles.value_or(lookingUpArticles);
  next.error = std::move(changes.error);
  next.omittedCount = changes.omittedCount.value_or(omittedCount);
  return next;
}

// The pointer leads into this state's own list, so it must not be kept past a change to that list.
const ChatMessage* ChatState::find(const QString& id) const {
  for (const ChatMessage& message : messages)
    if (message.id == id) return &message;
  return nullptr;
}

} // namespace corvane
