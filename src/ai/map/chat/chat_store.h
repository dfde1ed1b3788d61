#pragma once

#include "ai/providers/chat_message.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

class UndoHistories;

// Which stored conversation: a map's ("map_chat_messages") or one node's ("node_chat_messages").
struct ChatScope {
  QString mapId;
  std::optional<QString> nodeId;

  QString table() const;
};

// Every operation below is one job of the map's work queue, awaited: a chat's writes never
// interleave with the map's other writes, and a read sees every write queued before it.

// Inserts the message's row or, when its id is stored, updates it, with a revision stamp. The
// content is the text with its sources block; empty optional texts are stored as NULL.
QCoro::Task<> saveMapMessage(UndoHistories& histories, QString mapId, ChatMessage message);
QCoro::Task<> saveNodeMessage(UndoHistories& histories, QString mapId, ChatMessage message, QString nodeId);
QCoro::Task<> saveChatMessage(UndoHistories& histories, ChatScope scope, ChatMessage message);

// The stored conversation by `created_at`, then role descending (user before system before
// assistant in the same second), then id; no message streaming.
QCoro::Task<QList<ChatMessage>> readMapChat(UndoHistories& histories, QString mapId);
QCoro::Task<QList<ChatMessage>> readNodeChat(UndoHistories& histories, QString mapId, QString nodeId);
QCoro::Task<QList<ChatMessage>> readChat(UndoHistories& histories, ChatScope scope);

// Sets only the stored HTML of one message.
QCoro::Task<> setStoredMessageHtml(UndoHistories& histories, ChatScope scope, QString messageId, std::optional<QString> html);
// Deletes one message, or the whole conversation, leaving tombstones in a shared map.
QCoro::Task<> deleteStoredMessage(UndoHistories& histories, ChatScope scope, QString messageId);
QCoro::Task<> deleteStoredChat(UndoHistories& histories, ChatScope scope);

} // namespace corvane
