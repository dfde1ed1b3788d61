#pragma once

#include "ai/map/research/research_session.h"
#ifndef Q_MOC_RUN
#include "storage/schema/row_records.h"
#include "storage/sql/watched_query.h"
#endif

#include "app/frame/keyed_widget_slot.h"
#include "app/frame/owner_placed_dialog.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class ClipboardService;
class MessageBarHost;
class ProgressCircle;
class ReplyTextView;
class ScrollEdgeNotifier;
class UrlLauncher;

// What the research panel leads to: the AI settings for its diagnostics (opened once the panel
// closed), the browser for its papers and links, the clipboard for Copy reply, and the database
// whose note rows name the model of the existing note.
struct ResearchPanelHooks {
  std::function<void()> openAiSettings;
  UrlLauncher* links = nullptr;
  ClipboardService* clipboard = nullptr;
  sql::Connection* database = nullptr;
};

// "AI Research" for one node: the user asks a question, the panel runs the research and shows
// the reply as it streams, then the note with its sources; the note is saved to the node at once
// or, when the node has a note, after Keep existing or Replace note. A tap outside or the close
// button closes it and cancels a running request.
class NodeResearchPanel : public OwnerPlacedDialog {
  Q_OBJECT
 public:
  NodeResearchPanel(ResearchServices services, MapNode node, QList<MapNode> sheetNodes, ResearchPanelHooks hooks,
                    QWidget* parent = nullptr);
  ~NodeResearchPanel() override;

  ResearchSession& session() { return *session_; }
  MessageBarHost& messages() { return *messages_; }
  ReplyTextView* replyView() const { return reply_; }

  void done(int result) override;

 protected:
  QSize normalSize(QSize area) const override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  QString bodyKey() const;
  QWidget* buildBody();
  QWidget* buildStrip();
  QString stripKey() const;
  void renderQuestionRow();
  void ask();
  void copyReply();
  void runDiagnostics();

  ResearchSession* session_;
  ResearchPanelHooks hooks_;
  bool shownOnce_ = false;
  QString existingNoteModel_;
  std::unique_ptr<sql::WatchedQuery<QList<schema::DbAiContribution>>> rows_;
  MessageBarHost* messages_ = nullptr;
  ScrollEdgeNotifier* edges_ = nullptr;
  QLineEdit* question_ = nullptr;
  QPushButton* ask_ = nullptr;
  ProgressCircle* asking_ = nullptr;
  std::unique_ptr<KeyedWidgetSlot> bannerSlot_;
  QLabel* status_ = nullptr;
  QLabel* chip_ = nullptr;
  QPushButton* copy_ = nullptr;
  QVBoxLayout* bodyHolder_ = nullptr;
  QPointer<QWidget> body_;
  QString shownBodyKey_;
  ReplyTextView* reply_ = nullptr;
  QVBoxLayout* stripHolder_ = nullptr;
  QPointer<QWidget> strip_;
  QString shownStripKey_;
};

} // namespace corvane
