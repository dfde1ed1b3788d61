#pragma once

#include "ai/providers/chat_message.h"

#include <QScrollArea>

#include <map>
#include <vector>

class QPropertyAnimation;

namespace corvane {

class ChatMessageTile;
class UrlLauncher;

// The scrolling list of a chat's message tiles, one per message id and kept across changes of the
// conversation. It places the tiles itself: a tile that changed is laid out again and only the
// tiles below it move, so a streaming reply at the end costs its own tile and nothing else.
class ChatMessageList : public QScrollArea {
  Q_OBJECT
 public:
  explicit ChatMessageList(UrlLauncher& links, QWidget* parent = nullptr);
  ~ChatMessageList() override;

  // Shows `messages` in order: new ids get a tile, gone ids lose theirs, the others are given
  // their message (no change is no work).
  void showMessages(const QList<ChatMessage>& messages);
  // The tile of a message id, or null once it is gone.
  ChatMessageTile* tileFor(const QString& id) const;
  const std::vector<ChatMessageTile*>& tiles() const { return tiles_; }

  // Animates to the end in 300 ms, easing out.
  void scrollToEnd();

 signals:
  // A tile was made; the owner connects its actions.
  void tileMade(ChatMessageTile* tile);

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  void place(std::size_t from);
  void tileResized(ChatMessageTile* tile);

  UrlLauncher& links_;
  QWidget* content_ = nullptr;
  std::vector<ChatMessageTile*> tiles_;
  std::map<QString, ChatMessageTile*> byId_;
  QPropertyAnimation* scroll_ = nullptr;
  bool placing_ = false;
};

} // namespace corvane
