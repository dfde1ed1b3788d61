#pragma once

#include <QDialog>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>

class QFrame;
class QScrollArea;
class QLabel;

namespace corvane {

// The title row of every dialog: an optional leading element, the title taking the free width,
// trailing elements and an optional close button ("Close").
class DialogTitleBar : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString title;
    QWidget* titleWidget = nullptr;  // shown before the title text
    QWidget* leading = nullptr;
    QList<QWidget*> trailing;
    bool closeButton = false;
    std::function<void()> onClose;  // default: the dialog closes
    // Plain text under the title, at most two lines, the last cut with an ellipsis.
    QString subtitle;
  };
  explicit DialogTitleBar(Options options, QWidget* parent = nullptr);
};

// The buttons under a dialog's content, after a divider, aligned at the end and wrapping.
class DialogActionBar : public QWidget {
  Q_OBJECT
 public:
  explicit DialogActionBar(QList<QPushButton*> buttons, QWidget* parent = nullptr);
};

// The thin horizontal rule between the parts of a dialog or screen.
QFrame* dividerLine();

// The rule under a title bar over scrolling content: hidden while `scroll` is at its top, shown
// once it is scrolled down. It keeps its place while hidden, so the content never jumps.
QFrame* scrollEdgeDivider(QScrollArea* scroll);

// Gives every action button the same minimum size.
void sizeActionButton(QPushButton* button);

// The one dialog frame of the application: title bar, padded content, divider and actions.
class AppDialog : public QDialog {
  Q_OBJECT
 public:
  struct Options {
    QString title;
    QWidget* titleWidget = nullptr;
    QWidget* content = nullptr;
    QList<QPushButton*> actions;
    bool scrollTogether = false;
    // The part of the content that scrolls on its own: the divider under the title bar then
    // appears once it is scrolled.
    QScrollArea* scrollingContent = nullptr;
    QMargins insetPadding{40, 24, 40, 24};
    bool closeButton = false;
  };
  AppDialog(Options options, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  // The distance kept to the window's edges.
  QMargins insetPadding() const { return insetPadding_; }
  // Content padding: 24 at the sides and 16 below; above 24 without a title bar, 0 under a
  // title and 8 under a bar that only carries the close button.
  static QMargins contentPadding(bool hasTitle, bool hasTitleBar);

 private:
  QPointer<QWidget> content_;
  QMargins insetPadding_;
};

// "Expand to window" / "Restore size": toggles a dialog between its size and the whole window.
class ExpandToggleButton : public QToolButton {
  Q_OBJECT
 public:
  ExpandToggleButton(bool expanded, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
  void setExpanded(bool expanded);

 private:
  bool expanded_;
};

} // namespace corvane
