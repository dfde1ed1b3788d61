/*
 * Shows one chat message as a bubble with its reasoning, body, sources, action row and progress
 * circle. A change goes through rebuild, which makes, updates or deletes the parts to match
 * message_, orders them and reports a resize; heightFor then measures them and fixes the bubble's
 * size for a given width. A part's pointer is null while the part is absent, and the measuring
 * relies on that. Restyling puts an editor in the body's place until finishRestyle removes it.
 * dirty_, laidOutWidth_ and height_ are the cache that joins changes to measurements.
 */
#include "ai/map/ui/chat_message_tile.h"

#include "ai/map/activity/ui/reasoning_view.h"
#include "ai/map/ui/chat_confirmations.h"
#include "ai/map/ui/chat_icons.h"
#include "app/frame/buttons.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "app/log/fire_and_forget.h"
#include "app/log/time_text.h"
#include "articles/ui/sources_list.h"
#include "view/ui/markdown_math_view.h"
#include "view/ui/rich_note_view.h"
#include "view/ui/rich_text_controller.h"
#include "view/ui/formatting_toolbar.h"
#include "view/ui/rich_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {

namespace {

constexpr int kBubblePadding = 12;
constexpr double kBodyLineHeight = 1.45;
// Limits for the height of the restyle editor without its toolbar; heightFor clamps to them.
constexpr int kEditorMinimum = 60;
constexpr int kEditorMaximum = 360;

// The rounded surface of a message; its corner toward the sender at the bottom is less rounded.
class ChatBubble : public QWidget {
 public:
  explicit ChatBubble(bool fromUser) : fromUser_(fromUser) { setObjectName(QStringLiteral("chat-bubble")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward on each side, so the one-pixel outline lies on whole pixels and is not
    // cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    constexpr double round = 18;
    constexpr double sharp = 4;
    const double bottomLeft = fromUser_ ? round : sharp;
    const double bottomRight = fromUser_ ? sharp : round;
    QPainterPath path;
    // Goes clockwise from the top left; each quadTo bends round the box's own corner as its
    // control point.
    path.moveTo(box.left() + round, box.top());
    path.lineTo(box.right() - round, box.top());
    path.quadTo(box.right(), box.top(), box.right(), box.top() + round);
    path.lineTo(box.right(), box.bottom() - bottomRight);
    path.quadTo(box.right(), box.bottom(), box.right() - bottomRight, box.bottom());
    path.lineTo(box.left() + bottomLeft, box.bottom());
    path.quadTo(box.left(), box.bottom(), box.left(), box.bottom() - bottomLeft);
    path.lineTo(box.left(), box.top() + round);
    path.quadTo(box.left(), box.top(), box.left() + round, box.top());
    QColor fill = palette().color(QPalette::AlternateBase);
    if (fromUser_) {
      fill = palette().color(QPalette::Highlight);
      fill.setAlphaF(0.16);
    }
    painter.fillPath(path, fill);
    QColor edge = palette().color(QPalette::Mid);
    edge.setAlphaF(0.35);
    painter.setPen(edge);
    painter.drawPath(path);
  }

 private:
  bool fromUser_;
};

// A text view as tall as its text at its width: the list scrolls, the tile does not.
void fitTextView(QTextEdit* view, int width) {
  if (view->width() != width) view->setFixedWidth(width);
  QTextDocument* document = view->document();
  // Setting the text width lays the whole document out again, so an unchanged width is skipped.
  // The height below is right only after this step.
  if (document->textWidth() != width) document->setTextWidth(width);
  // Rounded up: a document 40.2 high gets 41, since 40 would cut its last line.
  view->setFixedHeight(int(std::ceil(document->size().height())));
}

// Prepares a text view to sit inside the bubble: no scroll bars, no background of its own, and a
// fixed size that fitTextView sets later. It returns the same pointer with its own type, so it can
// wrap a `new`.
template <class View>
View* fittedView(View* view) {
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->viewport()->setAutoFillBackground(false);
  view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  return view;
}

QLabel* smallLabel(const QString& text, const char* name, bool muted) {
  QLabel* label = plainLabel(text);
  label->setObjectName(QLatin1String(name));
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  if (muted) {
    QPalette colors = label->palette();
    // The label draws its text in the WindowText role, so the muted colour has to be stored under
    // that role.
    colors.setColor(QPalette::WindowText, colors.color(QPalette::PlaceholderText));
    label->setPalette(colors);
  }
  return label;
}


QCoro::Task<> confirmThenDelete(QPointer<ChatMessageTile> tile) {
  // Copied before the wait, because the tile may be gone by the time the user answers.
  const QString id = tile->id();
  // The window is the parent, not the tile, so the dialog outlives a tile that is removed while it
  // is open.
  QCoro::Task<bool> asking = confirmMessageDeletion(tile->window());
  const bool confirmed = co_await asking;
  // Only a tile still shown deletes; its own message, whatever changed around it meanwhile.
  if (confirmed && tile) emit tile->deleteConfirmed(id);
}

} // namespace

ChatMessageTile::ChatMessageTile(ChatMessage message, UrlLauncher& links, QWidget* parent)
    : QWidget(parent), message_(std::move(message)), links_(links) {
  setObjectName(QStringLiteral("chat-message-tile"));
  // The side and the bubble's shape are settled here once and setMessage does not revisit them, so
  // a tile must keep a message of the same role.
  const bool fromUser = message_.role == MessageRole::user;
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(16, 4, 16, 4);
  row_->setSpacing(0);
  bubble_ = new ChatBubble(fromUser);
  column_ = new QVBoxLayout(bubble_);
  column_->setContentsMargins(kBubblePadding, 8, kBubblePadding, 6);
  column_->setSpacing(6);
  // heightFor fixes the bubble's size, so the layout must not impose a minimum size of its own.
  column_->setSizeConstraint(QLayout::SetNoConstraint);
  if (fromUser) row_->addStretch(1);
  row_->addWidget(bubble_, 0, Qt::AlignTop);
  if (!fromUser) row_->addStretch(1);
  // A part that changes its own size (the reasoning opened, sources unfolded) asks the bubble
  // for a new layout: the tile measures itself again.
  bubble_->installEventFilter(this);
  rebuild(nullptr);
}

// The editor goes before the controller whose document it shows.
ChatMessageTile::~ChatMessageTile() { delete editing_; }

void ChatMessageTile::setMessage(const ChatMessage& message) {
  if (message == message_) return;
  // The old message is kept for the rebuild, which compares against it to leave unchanged parts
  // alone.
  const ChatMessage before = std::exchange(message_, message);
  rebuild(&before);
}

void ChatMessageTile::setResend(const QString& label, bool enabled) {
  // Stored even when there is no button: the action row is deleted and built again over time, and
  // buildActionRow reads both values back.
  resendLabel_ = label;
  resendEnabled_ = enabled;
  if (!resend_) return;
  resend_->setToolTip(label);
  resend_->setAccessibleName(label);
  resend_->setEnabled(enabled);
}

bool ChatMessageTile::eventFilter(QObject* watched, QEvent* event) {
  // Skipped before the first measurement and while one is already due. Requests caused by
  // heightFor's own sizing find the same height and emit nothing, so the two do not keep driving
  // each other.
  if (watched == bubble_ && event->type() == QEvent::LayoutRequest && laidOutWidth_ > 0 && !dirty_) {
    const int before = height_;
    dirty_ = true;
    if (heightFor(laidOutWidth_) != before) emit resized(this);
  }
  return QWidget::eventFilter(watched, event);
}

void ChatMessageTile::changed() {
  // Must come before the signal: a directly connected list calls heightFor at once and would
  // otherwise get the cached height.
  dirty_ = true;
  emit resized(this);
}

// `before` is the message shown until now, or null when there is none to compare with and the body
// must be filled afresh.
void ChatMessageTile::rebuild(const ChatMessage* before) {
  showReasoning();
  showBody(before);
  showFooter(before);
  // The parts stand in their order whichever came last.
  const QList<QWidget*> parts{reasoning_, editing_ ? editing_ : bodyKind_ == BodyKind::markdown ? static_cast<QWidget*>(markdown_)
                                                            : bodyKind_ == BodyKind::html       ? static_cast<QWidget*>(html_)
                                                                                                : static_cast<QWidget*>(status_),
                              sources_, without_, actions_, streaming_};
  // Counts only parts that exist, so an absent one leaves no gap: without reasoning the body
  // stands at index 0.
  int at = 0;
  for (QWidget* part : parts) {
    if (!part) continue;
    // indexOf gives -1 for a part not yet in the layout, so this covers new parts as well as
    // misplaced ones. A part already in place is not touched.
    if (column_->indexOf(part) != at) {
      column_->removeWidget(part);
      // The editor takes the bubble's width; the other parts keep their own.
      const Qt::Alignment side = message_.role == MessageRole::user ? Qt::AlignRight : Qt::AlignLeft;
      column_->insertWidget(at, part, 0, part == editing_ ? Qt::Alignment() : side);
    }
    ++at;
  }
  changed();
}

void ChatMessageTile::showReasoning() {
  const bool wanted = !message_.reasoning.trimmed().isEmpty();
  // The reasoning counts as live only until the first piece of the answer arrives.
  const bool live = message_.streaming && message_.text.isEmpty();
  if (!wanted) {
    // Clears the member and deletes the widget in one step, so no dangling pointer stays behind.
    // Deleting null does nothing, and a deleted widget leaves its layout by itself.
    delete std::exchange(reasoning_, nullptr);
    return;
  }
  if (!reasoning_)
    reasoning_ = new ReasoningView(message_.reasoning, live);
  else
    reasoning_->setReasoning(message_.reasoning, live);
}

void ChatMessageTile::showBody(const ChatMessage* before) {
  // An open editor keeps its place even when the message changes; finishRestyle rebuilds the body
  // from message_ afterwards.
  if (editing_) return;
  BodyKind kind = BodyKind::status;
  // The status stands only while a stream has no text yet. After that, HTML that is not blank wins
  // over the text; a finished message with neither gets an empty markdown view.
  if (!message_.text.isEmpty() || !message_.streaming) kind = message_.html.trimmed().isEmpty() ? BodyKind::markdown : BodyKind::html;
  if (kind != BodyKind::markdown) delete std::exchange(markdown_, nullptr);
  if (kind != BodyKind::html) delete std::exchange(html_, nullptr);
  if (kind != BodyKind::status) delete std::exchange(status_, nullptr);
  const bool fresh = kind != bodyKind_ || !before;
  bodyKind_ = kind;
  switch (kind) {
    case BodyKind::markdown:
      if (!markdown_) {
        markdown_ = fittedView(new MarkdownMathView(links_));
        markdown_->setObjectName(QStringLiteral("chat-message-markdown"));
        markdown_->setLineHeight(kBodyLineHeight);
        markdown_->setHeadingPixelSizes({20, 18, 16});
      }
      // The first update after a stream goes through setMarkdown even when the text is the same,
      // because before->streaming is still true. Later updates with the same text are skipped
      // unless HTML was shown before.
      if (message_.streaming)
        markdown_->setStreamingMarkdown(message_.text);
      else if (fresh || before->streaming || before->text != message_.text || !before->html.trimmed().isEmpty())
        markdown_->setMarkdown(message_.text);
      break;
    case BodyKind::html:
      if (!html_) {
        html_ = fittedView(new RichNoteView(links_));
        html_->setObjectName(QStringLiteral("chat-message-html"));
        html_->setLineHeight(kBodyLineHeight);
      }
      // `fresh` is true whenever `before` is null, so `before` is read only when it exists.
      if (fresh || before->html != message_.html) html_->setNoteHtml(message_.html);
      break;
    case BodyKind::status: {
      QString text = message_.toolActivity;
      // Tool activity comes first, then "Thinking…" once reasoning has arrived, and a bare "…"
      // until then.
      if (text.isEmpty()) text = message_.reasoning.isEmpty() ? QStringLiteral("…") : QStringLiteral("Thinking…");
      if (!status_) {
        status_ = plainLabel(text);
        status_->setObjectName(QStringLiteral("chat-message-status"));
        status_->setWordWrap(true);
        QFont italic = status_->font();
        italic.setItalic(true);
        status_->setFont(italic);
      }
      status_->setText(text);
      break;
    }
    // Not reached from the choice above; startRestyle and finishRestyle store this value so that
    // the next body counts as fresh.
    case BodyKind::none: break;
  }
}

void ChatMessageTile::showFooter(const ChatMessage* before) {
  const bool assistant = message_.role == MessageRole::assistant;
  const bool done = !message_.streaming;
  const bool withSources = assistant && done && !message_.sources.isEmpty();
  // The list gets its sources when it is made, so a changed set means deleting it here and making
  // a new one on the next line.
  if (!withSources || (before && sources_ && before->sources != message_.sources)) delete std::exchange(sources_, nullptr);
  if (withSources && !sources_) sources_ = new SourcesList(message_.sources, links_);

  const bool withoutData = assistant && done && message_.withoutArticleData;
  if (!withoutData) delete std::exchange(without_, nullptr);
  if (withoutData && !without_) without_ = smallLabel(QStringLiteral("Answered without article data"), "chat-without-article-data", true);

  const bool withActions = done && !editing_;
  // The model name and the time are written into the row when it is built, so a change of either
  // needs a new row.
  const bool rowChanged = before && (before->modelName != message_.modelName || before->createdAt != message_.createdAt);
  if (!withActions || rowChanged) {
    delete std::exchange(actions_, nullptr);
    // The resend button is a child of the row and goes with it; setResend tests this pointer
    // before using it.
    resend_ = nullptr;
  }
  if (withActions && !actions_) actions_ = buildActionRow();

  if (!message_.streaming) delete std::exchange(streaming_, nullptr);
  if (message_.streaming && !streaming_) streaming_ = new ProgressCircle(14);
}

QWidget* ChatMessageTile::buildActionRow() {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("chat-message-actions"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addStretch(1);
  if (message_.role == MessageRole::assistant && !message_.modelName.trimmed().isEmpty()) {
    QLabel* chip = smallLabel(message_.modelName, "chat-model-chip", false);
    chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 8px; padding: 0px 6px; }"));
    row->addWidget(chip);
    row->addSpacing(6);
  }
  row->addWidget(smallLabel(formatClockTime(message_.createdAt), "chat-message-time", true));
  row->addSpacing(4);
  QToolButton* style = chatIconButton(ChatIcon::style, QStringLiteral("Style text"), "chat-style-button", this, 16);
  connect(style, &QToolButton::clicked, this, &ChatMessageTile::startRestyle);
  row->addWidget(style);
  if (message_.role == MessageRole::user) {
    resend_ = chatIconButton(ChatIcon::resend, resendLabel_, "chat-resend-button", this, 16);
    resend_->setEnabled(resendEnabled_);
    // The id is read from message_ at the click, not when the button is made.
    connect(resend_, &QToolButton::clicked, this, [this] { emit resendAsked(message_.id); });
    row->addWidget(resend_);
  }
  QToolButton* copy = chatIconButton(ChatIcon::copy, QStringLiteral("Copy message"), "chat-copy-button", this, 16);
  connect(copy, &QToolButton::clicked, this, [this] { emit copyAsked(message_.id); });
  row->addWidget(copy);
  QToolButton* remove = chatIconButton(ChatIcon::remove, QStringLiteral("Delete message"), "chat-delete-button", this, 16);
  connect(remove, &QToolButton::clicked, this, &ChatMessageTile::askDelete);
  row->addWidget(remove);
  return bar;
}

// The click handler returns while the question is still open, so the tile is passed as a QPointer,
// which turns null if the tile goes.
void ChatMessageTile::askDelete() { fireAndForget(confirmThenDelete(QPointer<ChatMessageTile>(this))); }

void ChatMessageTile::startRestyle() {
  if (editing_) return;
  // Opens the styled HTML when there is some, else the plain text; blank HTML counts as none.
  editor_ = openReplyInRichEditor(message_.text, message_.html.trimmed().isEmpty() ? std::nullopt : std::optional(message_.html));
  editing_ = new QWidget;
  editing_->setObjectName(QStringLiteral("chat-restyle-editor"));
  auto* column = new QVBoxLayout(editing_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  editorField_ = new RichTextField(editor_.get(), {.showToolbar = true, .minimumHeight = kEditorMinimum, .maximumHeight = kEditorMaximum});
  column->addWidget(editorField_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("chat-restyle-cancel"));
  QPushButton* done = filledButton(QStringLiteral("Done"), QStringLiteral("chat-restyle-done"));
  buttons->addWidget(cancel);
  buttons->addWidget(done);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, [this] { finishRestyle(false); });
  connect(done, &QPushButton::clicked, this, [this] { finishRestyle(true); });
  // The editor grows with its text, then scrolls.
  connect(editor_->document(), &QTextDocument::contentsChanged, this, [this] { changed(); });
  // heightFor measures whichever text view exists, so one left behind the editor would still
  // count.
  delete std::exchange(markdown_, nullptr);
  delete std::exchange(html_, nullptr);
  delete std::exchange(status_, nullptr);
  bodyKind_ = BodyKind::none;
  // Comparing the message with itself finds no change; what counts now is editing_, which puts the
  // editor in the body's place.
  rebuild(&message_);
  editorField_->editor()->setFocus();
}

void ChatMessageTile::finishRestyle(bool save) {
  if (!editing_) return;
  // Done without an edit emits nothing, just like Cancel, so the message keeps what it had.
  if (save) {
    editorField_->editor()->clearFocus();
    // Read after the focus left, so text still being composed is in.
    if (editor_->isDirty()) emit restyled(message_.id, editor_->toHtml());
  }
  // The clicked button sits inside the editor, so the editor is removed on a later turn of the
  // event loop. With `this` as context the call is dropped if the tile goes first.
  QTimer::singleShot(0, this, [this] {
    // A second click before this runs queues it twice; the later run finds the editor gone.
    if (!editing_) return;
    delete std::exchange(editing_, nullptr);
    // The field was a child of the deleted editor, and heightFor tests this pointer.
    editorField_ = nullptr;
    editor_.reset();
    bodyKind_ = BodyKind::none;
    // With no body kind and no earlier message the view is filled from message_ as it stands now,
    // including a restyled text that arrived meanwhile.
    rebuild(nullptr);
  });
}

int ChatMessageTile::heightFor(int width) {
  // The list asks often, also before and after setting a message; without a change or a new width
  // the stored height answers.
  if (!dirty_ && width == laidOutWidth_) return height_;
  const QMargins outer = row_->contentsMargins();
  const int maxBubble = std::max(160, int((width - outer.left() - outer.right()) * kWidthShare));
  const int pad = column_->contentsMargins().left() + column_->contentsMargins().right();
  // With 12 of padding on each side, the smallest maximum of 160 leaves 136 for the content.
  const int inner = maxBubble - pad;
  QTextEdit* text = markdown_ ? static_cast<QTextEdit*>(markdown_) : html_ ? static_cast<QTextEdit*>(html_) : nullptr;
  int bubbleWidth = maxBubble;
  // A reply that streams keeps the full width: narrowing it would lay all of it out again.
  if (!message_.streaming && !editing_ && !reasoning_) {
    int wanted = actions_ ? actions_->sizeHint().width() : 0;
    if (sources_) wanted = std::max(wanted, sources_->sizeHint().width());
    if (without_) wanted = std::max(wanted, without_->sizeHint().width());
    if (text) {
      // The ideal width depends on the width the text was last laid out at, so it is measured at
      // the full width first. From a narrower layout the bubble could not grow again.
      if (text->document()->textWidth() != inner) text->document()->setTextWidth(inner);
      // Rounded up with one pixel to spare, so that rounding does not wrap the last word: 99.3
      // gives 101.
      wanted = std::max(wanted, int(std::ceil(text->document()->idealWidth())) + 1);
    }
    if (status_) wanted = std::max(wanted, status_->sizeHint().width());
    // The widest part decides within the limits: a wanted width of 100 gives 124 with padding, and
    // a tiny one gives 48.
    bubbleWidth = std::clamp(wanted + pad, 48, maxBubble);
  }
  if (text) fitTextView(text, bubbleWidth - pad);
  if (editorField_) {
    const int wanted = int(std::ceil(editor_->document()->size().height())) + 20;
    // A document 30 high wants 50 and gets the minimum of 60; one 500 high gets 360. The toolbar's
    // height is added after the clamp, so it takes nothing from the text.
    editorField_->setFixedHeight(std::clamp(wanted, kEditorMinimum, kEditorMaximum) +
                                 (editorField_->toolbar() ? editorField_->toolbar()->sizeHint().height() + 6 : 0));
  }
  bubble_->setFixedWidth(bubbleWidth);
  // The parts have their final widths by now, which this needs. A wrapping label makes the
  // layout's height depend on its width, so it is asked for this very width; otherwise the size
  // hint is enough.
  const int bubbleHeight =
      column_->hasHeightForWidth() ? column_->totalHeightForWidth(bubbleWidth) : column_->totalSizeHint().height();
  bubble_->setFixedHeight(bubbleHeight);
  laidOutWidth_ = width;
  dirty_ = false;
  // The list needs the whole tile, so the row's margins are added: a bubble of 60 gives 68.
  height_ = bubbleHeight + outer.top() + outer.bottom();
  return height_;
}

} // namespace corvane
