/*
 * Maps chat messages to rows of the map or node table and back, and runs each read, write and
 * delete as a job on the map's queue. The optional node id in the scope picks the table; the
 * separate map and node functions only build that scope and call the general ones. On the way in
 * companionOf folds the sources into the content, and on the way out messageOf splits them off
 * again.
 */
#include "ai/map/chat/chat_store.h"

#include "ai/map/chat/chat_sources.h"
#include "model/commands/queued_job.h"
#include "model/commands/undo_histories.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/record_rows.h"
#include "storage/store/maps/stamped_upserts.h"

namespace corvane {

namespace {

const QString kMapTable = QStringLiteral("map_chat_messages");
const QString kNodeTable = QStringLiteral("node_chat_messages");

// Turns an empty text into none, which messageOf later reads back as an empty string.
std::optional<QString> unlessEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Fills the columns both tables share; the node id is left for saveChatMessage to set.
template <class Companion>
Companion companionOf(const QString& mapId, const ChatMessage& message) {
  Companion row;
  row.id = message.id;
  row.mapId = mapId;
  row.role = enumName(message.role);
  row.content = appendSources(message.text, message.sources);
  row.contentHtml = unlessEmpty(message.html);
  // A model name on a message of another role is dropped here.
  row.modelName = message.role == MessageRole::assistant ? unlessEmpty(message.modelName) : std::nullopt;
  row.rawPrompt = unlessEmpty(message.rawPrompt);
  row.rawResponse = unlessEmpty(message.rawResponse);
  row.createdAt = message.createdAt;
  return row;
}

// A name that is neither system nor assistant, an unknown one included, reads as user, and so its
// content is not searched for sources.
MessageRole roleNamed(const QString& name) {
  if (name == QLatin1String("system")) return MessageRole::system;
  if (name == QLatin1String("assistant")) return MessageRole::assistant;
  return MessageRole::user;
}

template <class Record>
ChatMessage messageOf(const Record& row) {
  ChatMessage message;
  message.id = row.id;
  message.role = roleNamed(row.role);
  // Only our replies carry a sources block; a user's text stays as typed.
  SplitContent split = message.role == MessageRole::assistant ? splitSources(row.content) : SplitContent{row.content, {}};
  message.text = std::move(split.text);
  message.sources = std::move(split.sources);
  message.html = row.contentHtml.value_or(QString());
  message.createdAt = row.createdAt;
  message.modelName = row.modelName.value_or(QString());
  message.rawPrompt = row.rawPrompt.value_or(QString());
  message.rawResponse = row.rawResponse.value_or(QString());
  return message;
}

// The messages come in the order the statement yields its rows, so the sorting is up to the
// caller's ORDER BY.
template <class Record>
QList<ChatMessage> readRows(AppDatabase& database, const QString& sql, const sql::SqlArgs& args) {
  QList<ChatMessage> messages;
  store::forEachRecord<Record>(database.connection(), sql, args, [&](Record&& row) { messages << messageOf(row); });
  return messages;
}

} // namespace

QString ChatScope::table() const { return nodeId ? kNodeTable : kMapTable; }

QCoro::Task<> saveMapMessage(UndoHistories& histories, QString mapId, ChatMessage message) {
  return saveChatMessage(histories, {std::move(mapId), std::nullopt}, std::move(message));
}

QCoro::Task<> saveNodeMessage(UndoHistories& histories, QString mapId, ChatMessage message, QString nodeId) {
  return saveChatMessage(histories, {std::move(mapId), std::move(nodeId)}, std::move(message));
}

QCoro::Task<> saveChatMessage(UndoHistories& histories, ChatScope scope, ChatMessage message) {
  AppDatabase& database = histories.database();
  // The job captures its own copies, since it may run after the arguments are gone; only the
  // database is taken by reference and has to outlive the job. The scope is copied, not moved,
  // because the same call also reads its mapId and C++ leaves the evaluation order of arguments
  // open.
  return runQueuedJob<void>(histories.queue(scope.mapId), [&database, scope, message = std::move(message)] {
    if (scope.nodeId) {
      auto row = companionOf<schema::NodeChatMessagesCompanion>(scope.mapId, message);
      row.nodeId = *scope.nodeId;
      store::upsertStamped(database.connection(), QList{row});
    } else {
      store::upsertStamped(database.connection(), QList{companionOf<schema::MapChatMessagesCompanion>(scope.mapId, message)});
    }
  });
}

QCoro::Task<QList<ChatMessage>> readMapChat(UndoHistories& histories, QString mapId) {
  return readChat(histories, {std::move(mapId), std::nullopt});
}

QCoro::Task<QList<ChatMessage>> readNodeChat(UndoHistories& histories, QString mapId, QString nodeId) {
  return readChat(histories, {std::move(mapId), std::move(nodeId)});
}

QCoro::Task<QList<ChatMessage>> readChat(UndoHistories& histories, ChatScope scope) {
  AppDatabase& database = histories.database();
  return runQueuedJob<QList<ChatMessage>>(histories.queue(scope.mapId), [&database, scope] {
    // Role names compare as text, so among equal times the descending order puts "user" before
    // "assistant" and a question ahead of its reply. The id settles what is still tied, which
    // keeps the order the same from one read to the next.
    if (scope.nodeId)
      return readRows<schema::DbNodeChatMessage>(
          database,
          QStringLiteral("SELECT * FROM node_chat_messages WHERE map_id = ? AND node_id = ? "
                         "ORDER BY created_at ASC, role DESC, id ASC"),
          {scope.mapId, *scope.nodeId});
    return readRows<schema::DbMapChatMessage>(
        database, QStringLiteral("SELECT * FROM map_chat_messages WHERE map_id = ? ORDER BY created_at ASC, role DESC, id ASC"),
        {scope.mapId});
  });
}

QCoro::Task<> setStoredMessageHtml(UndoHistories& histories, ChatScope scope, QString messageId, std::optional<QString> html) {
  AppDatabase& database = histories.database();
  // The table name is worked out before queueing, so the job needs no scope.
  return runQueuedJob<void>(histories.queue(scope.mapId), [&database, table = scope.table(), messageId, html] {
    database.setChatMessageHtml(table, messageId, html);
  });
}

QCoro::Task<> deleteStoredMessage(UndoHistories& histories, ChatScope scope, QString messageId) {
  AppDatabase& database = histories.database();
  return runQueuedJob<void>(histories.queue(scope.mapId), [&database, table = scope.table(), messageId] {
    // The row is picked by its id alone; the scope only gives the queue and the table.
    database.deleteWithTombstones(table, QStringLiteral("id = ?"), {messageId});
  });
}

// A map scope clears only the map's own conversation; the chats of its nodes lie in the other
// table and stay.
QCoro::Task<> deleteStoredChat(UndoHistories& histories, ChatScope scope) {
  AppDatabase& database = histories.database();
  return runQueuedJob<void>(histories.queue(scope.mapId), [&database, scope] {
    if (scope.nodeId)
      database.deleteWithTombstones(kNodeTable, QStringLiteral("map_id = ? AND node_id = ?"), {scope.mapId, *scope.nodeId});
    else
      database.deleteWithTombstones(kMapTable, QStringLiteral("map_id = ?"), {scope.mapId});
  });
}

} // namespace corvane
