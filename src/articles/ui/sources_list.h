#pragma once

#include "ai/providers/chat_message.h"

#include <QList>
#include <QWidget>

class QPropertyAnimation;
class QToolButton;

namespace corvane {

class UrlLauncher;

// The "Sources" section under an AI answer or note: a collapsible list of the papers it drew on,
// starting closed. Tapping an entry opens the paper's page in the browser. Titles come from the
// article data and show as plain text.
class SourcesList : public QWidget {
  Q_OBJECT

 public:
  SourcesList(QList<PaperSource> sources, UrlLauncher& launcher, QWidget* parent = nullptr);

  bool isOpen() const;
  void setOpen(bool open);
  const QList<PaperSource>& sources() const { return sources_; }
  QToolButton* header() const { return header_; }
  QWidget* body() const { return body_; }
  QList<QWidget*> entries() const { return entries_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refreshStyles();

  QList<PaperSource> sources_;
  UrlLauncher& launcher_;
  QToolButton* header_ = nullptr;
  QWidget* body_ = nullptr;
  QList<QWidget*> entries_;
  QPropertyAnimation* sizeAnimation_ = nullptr;
};

} // namespace corvane
