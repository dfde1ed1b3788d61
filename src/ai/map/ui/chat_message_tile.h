#pragma once

#include "ai/providers/chat_message.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class MarkdownMathView;
class ProgressCircle;
class ReasoningView;
class RichNoteView;
class RichTextController;
class RichTextField;
class SourcesList;
class UrlLauncher;

// One message of the chat screen: a bubble (the user's at the right, the model's at the left) with
// the reasoning, the body, the sources, "Answered without article data" and the action row. The
// list keeps one tile per message id; a new version of the message redraws only what changed in
// it, and while a reply streams only its open last block is written again.
class ChatMessageTile : public QWidget {
  Q_OBJECT
 public:
  // A tile is at most this share of the list's width.
  static constexpr double kWidthShare = 0.78;

  ChatMessageTile(ChatMessage message, UrlLauncher& links, QWidget* parent = nullptr);
  ~ChatMessageTile() override;

  const ChatMessage& message() const { return message_; }
  const QString& id() const { return message_.id; }
  // Shows a new version of the message (same id); no change is no work.
  void setMessage(const ChatMessage& message);
  // The resend button's label, and whether it can be pressed now.
  void setResend(const QString& label, bool enabled);
  bool isEditing() const { return editor_ != nullptr; }

  // The height at the list's `width`; laid out again only after a change or at another width.
  int heightFor(int width);
  // Starts restyling, as "Style text" does.
  void startRestyle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // The tile's height may have changed.
  void resized(ChatMessageTile* tile);
  void restyled(QString id, std::optional<QString> html);
  void copyAsked(QString id);
  void deleteConfirmed(QString id);
  void resendAsked(QString id);

 private:
  enum class BodyKind { none, markdown, html, status };

  void rebuild(const ChatMessage* before);
  void showReasoning();
  void showBody(const ChatMessage* before);
  void showFooter(const ChatMessage* before);
  QWidget* buildActionRow();
  void finishRestyle(bool save);
  void askDelete();
  void changed();

  ChatMessage message_;
  UrlLauncher& links_;
  QHBoxLayout* row_ = nullptr;
  QWidget* bubble_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  ReasoningView* reasoning_ = nullptr;
  BodyKind bodyKind_ = BodyKind::none;
  MarkdownMathView* markdown_ = nullptr;
  RichNoteView* html_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* editing_ = nullptr;
  std::unique_ptr<RichTextController> editor_;
  RichTextField* editorField_ = nullptr;
  SourcesList* sources_ = nullptr;
  QLabel* without_ = nullptr;
  QWidget* actions_ = nullptr;
  QToolButton* resend_ = nullptr;
  ProgressCircle* streaming_ = nullptr;
  QString resendLabel_ = QStringLiteral("Resend");
  bool resendEnabled_ = true;
  int laidOutWidth_ = -1;
  int height_ = 0;
  bool dirty_ = true;
};

} // namespace corvane
