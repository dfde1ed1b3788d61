#pragma once

#include "ai/map/extend/extend_session.h"

#include "app/frame/owner_placed_dialog.h"

#include <QPointer>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace corvane {

class BusyButton;
class UrlLauncher;
class MessageBarHost;
class ReplyTextView;
class ScrollEdgeNotifier;

// What an extend dialog leads to: the AI settings for its diagnostics (opened once the dialog
// closed) and the browser for the papers it names.
struct ExtendDialogHooks {
  std::function<void()> openAiSettings;
  UrlLauncher* links = nullptr;
};

// The modal dialog of one extend run, map or node: it starts the run by itself as soon as it
// can, shows its progress or outcome above the streaming reply, and applies the proposed edits
// as one undoable batch. Closing it cancels the run.
class ExtendDialog : public OwnerPlacedDialog {
  Q_OBJECT
 public:
  ExtendDialog(ExtendServices services, ExtendTarget target, ExtendDialogHooks hooks, QWidget* parent = nullptr);
  ~ExtendDialog() override;

  ExtendSession& session() { return *session_; }
  MessageBarHost& messages() { return *messages_; }
  ReplyTextView* replyView() const { return reply_; }
  ScrollEdgeNotifier* replyEdges() const { return edges_; }

  void done(int result) override;

 protected:
  QSize normalSize(QSize area) const override;

 private:
  void render();
  QWidget* buildBody();
  QString bodyKey() const;
  void runDiagnostics();

  ExtendSession* session_;
  ExtendDialogHooks hooks_;
  MessageBarHost* messages_ = nullptr;
  QVBoxLayout* bodyHolder_ = nullptr;
  QPointer<QWidget> body_;
  QString shownBodyKey_;
  ScrollEdgeNotifier* edges_ = nullptr;
  ReplyTextView* reply_ = nullptr;
  QWidget* summary_ = nullptr;
  QLabel* summaryIcon_ = nullptr;
  QLabel* summaryText_ = nullptr;
  BusyButton* apply_ = nullptr;
};

// "Extend map with AI": the whole map, from the map screen's AI menu.
class ExtendMapDialog : public ExtendDialog {
  Q_OBJECT
 public:
  ExtendMapDialog(ExtendServices services, MapDocument map, QString sheetId, ExtendDialogHooks hooks, QWidget* parent = nullptr);
};

// "Extend with AI": one node, from the node's menus.
class ExtendNodeDialog : public ExtendDialog {
  Q_OBJECT
 public:
  ExtendNodeDialog(ExtendServices services, MapNode node, QList<MapNode> sheetNodes, MapDocument map, QString sheetId,
                   ExtendDialogHooks hooks, QWidget* parent = nullptr);
};

// The texts the dialog counts edits with.
QString readyToApplyText(qsizetype edits);
QString applyButtonText(qsizetype edits);

} // namespace corvane
