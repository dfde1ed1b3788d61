/*
 * Keeps a tile widget for each chat message and stacks the tiles by hand inside a scroll area.
 * showMessages matches messages to tiles by id and notes the first index whose height or position
 * changed; place then lays out from that index down. A tile that resizes by itself reaches place
 * through tileResized, which placing_ holds back during an update. tiles_ holds the order on
 * screen and byId_ the lookup, so both are replaced together.
 */
#include "ai/map/ui/chat_message_list.h"

#include "ai/map/ui/chat_message_tile.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kListPadding = 8;

} // namespace

ChatMessageList::ChatMessageList(UrlLauncher& links, QWidget* parent) : QScrollArea(parent), links_(links) {
  setObjectName(QStringLiteral("chat-message-list"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // place sets the content's size itself; a resizable widget would be resized by the scroll area
  // instead.
  setWidgetResizable(false);
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("chat-message-list-content"));
  setWidget(content_);
  scroll_ = new QPropertyAnimation(verticalScrollBar(), "value", this);
  scroll_->setDuration(300);
  // Ease-out: the cubic curve through (0, 0) and (0.58, 1).
  QEasingCurve easeOut(QEasingCurve::BezierSpline);
  easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  scroll_->setEasingCurve(easeOut);
  // The end moves while a tile grows under a running scroll: the scroll follows it.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
    // Without a running scroll the position is left alone, so someone reading further up is not
    // pulled to the end.
    if (scroll_->state() == QAbstractAnimation::Running) scroll_->setEndValue(maximum);
  });
}

ChatMessageList::~ChatMessageList() = default;

ChatMessageTile* ChatMessageList::tileFor(const QString& id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

void ChatMessageList::showMessages(const QList<ChatMessage>& messages) {
  // The usual change, a reply growing or one message changed: the same ids in the same order.
  bool sameIds = std::size_t(messages.size()) == tiles_.size();
  for (std::size_t i = 0; sameIds && i < tiles_.size(); ++i) sameIds = tiles_[i]->id() == messages[qsizetype(i)].id;
  if (sameIds) {
    // The size as index means that nothing moved: place then touches no tile and only checks the
    // content's size.
    std::size_t firstChange = tiles_.size();
    placing_ = true;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
      ChatMessageTile* tile = tiles_[i];
      const ChatMessage& message = messages[qsizetype(i)];
      if (tile->message() == message) continue;
      // The height is compared before and after, because a new text of the same height moves no
      // tile below it.
      const int before = tile->heightFor(viewport()->width());
      tile->setMessage(message);
      if (tile->heightFor(viewport()->width()) != before) firstChange = std::min(firstChange, i);
    }
    placing_ = false;
    place(firstChange);
    return;
  }
  std::vector<ChatMessageTile*> next;
  next.reserve(std::size_t(messages.size()));
  std::map<QString, ChatMessageTile*> kept;
  // With an equal count the loop below finds the first change; with another count the layout
  // starts at the top.
  std::size_t firstChange = messages.size() == qsizetype(tiles_.size()) ? tiles_.size() : 0;
  placing_ = true;
  for (const ChatMessage& message : messages) {
    ChatMessageTile* tile = tileFor(message.id);
    if (tile && kept.count(message.id)) tile = nullptr;  // a repeated id gets a tile of its own
    if (!tile) {
      tile = new ChatMessageTile(message, links_, content_);
      connect(tile, &ChatMessageTile::resized, this, &ChatMessageList::tileResized);
      emit tileMade(tile);
      tile->show();
    } else {
      const int before = tile->heightFor(viewport()->width());
      tile->setMessage(message);
      if (tile->heightFor(viewport()->width()) != before) firstChange = std::min(firstChange, next.size());
    }
    // A tile at a new index counts as a change too: going from a, b, c to a, c, b gives 1.
    if (next.size() >= tiles_.size() || tiles_[next.size()] != tile) firstChange = std::min(firstChange, next.size());
    // emplace keeps the first entry, so for a repeated id tileFor finds the tile of its first
    // message.
    kept.emplace(message.id, tile);
    next.push_back(tile);
  }
  placing_ = false;
  for (ChatMessageTile* tile : tiles_)
    if (std::find(next.begin(), next.end(), tile) == next.end()) {
      tile->hide();
      // Deletion waits for the event loop, so a tile whose own signal led to this call is still
      // alive when control returns to it.
      tile->deleteLater();
    }
  tiles_ = std::move(next);
  byId_ = std::move(kept);
  place(firstChange);
}

void ChatMessageList::tileResized(ChatMessageTile* tile) {
  // Changes made while the list shows new messages are placed once at the end of that.
  if (placing_) return;
  const auto at = std::find(tiles_.begin(), tiles_.end(), tile);
  if (at != tiles_.end()) place(std::size_t(at - tiles_.begin()));
}

void ChatMessageList::place(std::size_t from) {
  const int width = viewport()->width();
  int top = kListPadding;
  // Relies on the tiles above `from` being placed already. QRect::bottom() is the last row inside:
  // top 8 and height 40 give 47, so the next tile starts at 48.
  if (from > 0 && from <= tiles_.size()) top = tiles_[from - 1]->geometry().bottom() + 1;
  for (std::size_t i = std::min(from, tiles_.size()); i < tiles_.size(); ++i) {
    ChatMessageTile* tile = tiles_[i];
    const int height = tile->heightFor(width);
    const QRect wanted(0, top, width, height);
    if (tile->geometry() != wanted) tile->setGeometry(wanted);
    top += height;
  }
  const int total = (tiles_.empty() ? kListPadding : tiles_.back()->geometry().bottom() + 1) + kListPadding;
  const QSize size(width, total);
  // A new height can make the scroll bar come or go, which changes the viewport's width and leads
  // back here through viewportEvent.
  if (content_->size() != size) content_->resize(size);
}

void ChatMessageList::scrollToEnd() {
  QScrollBar* bar = verticalScrollBar();
  scroll_->stop();
  scroll_->setStartValue(bar->value());
  scroll_->setEndValue(bar->maximum());
  scroll_->start();
}

bool ChatMessageList::viewportEvent(QEvent* event) {
  const bool handled = QScrollArea::viewportEvent(event);
  // A new width (the window, or the scroll bar coming or going) lays every tile out for it.
  if (event->type() == QEvent::Resize && content_->width() != viewport()->width()) place(0);
  return handled;
}

} // namespace corvane
