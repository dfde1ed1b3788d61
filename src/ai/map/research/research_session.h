#pragma once

#include "ai/map/extend/extend_session.h"
#include "ai/providers/chat_message.h"
#include "ai/providers/jobs/ai_job.h"
#include "model/commands/resize_context.h"
#include "model/map_node.h"
#include "platform/cancel_token.h"
#include "settings/ai_settings.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class UndoHistories;

// The node a note is saved to as the editor holds it at that moment, with the editor's resize
// context so its neighbours move when its box grows.
struct ResearchNoteTarget {
  MapNode node;
  std::optional<ResizeContext> resize;
};

// What a research run works with: the editor's AI services and the map's editing.
struct ResearchServices {
  ExtendAiServices ai;
  UndoHistories* histories = nullptr;
  // None once the node is gone.
  std::function<std::optional<ResearchNoteTarget>(const QString& nodeId)> freshTarget;
};

// What the research panel shows of its run.
struct ResearchState {
  QString question;
  QString reply;
  QString openingNoteHtml;
  bool busy = false;
  bool preparing = false;
  bool saving = false;
  bool saved = false;
  bool showingExisting = false;
  bool review = false;
  std::optional<QString> error;
  std::optional<QString> detail;
  std::optional<QDateTime> startedAt;
  std::optional<QString> toolStatus;
  QList<PaperSource> sources;
  bool answeredWithoutArticleData = false;
  QString modelName;
  QString systemPrompt;
  QString userPrompt;
};

// The research runs of one panel on one node: ask the model (with the arXiv tools when it can
// call them, else grounded in related papers), clean the reply into a note and save it as the
// node's note with one contribution row, at once or after review. Each run holds the model from
// the job registry until it ends, also on failure. A save that has begun completes even when the
// panel closes; everything else the run would still report is dropped then.
class ResearchSession : public QObject {
  Q_OBJECT
 public:
  ResearchSession(ResearchServices services, MapNode node, QList<MapNode> sheetNodes, QObject* parent = nullptr);
  ~ResearchSession() override;

  const ResearchState& state() const { return state_; }
  const MapNode& node() const { return node_; }
  // The notice of the job that holds the model, while research must wait for it.
  std::optional<AiJobBlocker> blocker() const;
  const AiSettings& settings() const;

  void setQuestion(const QString& question) { state_.question = question; }
  // Starts the grounding lookup of the opening question, which a later Ask picks up.
  QCoro::Task<> lookUpEarly();
  // Ask: checks the question, the settings and the model, then runs; completes when the run ended.
  QCoro::Task<> ask();
  // Cancels the run and says "Stopped.".
  void stop();
  // Shows the note the node had when the panel opened, instead of the reply.
  void keepExisting();
  // Saves the reply as the node's note; completes once it is saved or refused.
  QCoro::Task<> saveResearchNote();
  // The panel closed: its run is cancelled and nothing more is reported.
  void dispose();

 signals:
  void changed();
  // The reply starts again from nothing / grows by a piece.
  void replyReset();
  void replyDelta(const QString& text);
  // A sentence for the panel's message bar.
  void message(const QString& text);

 private:
  QCoro::Task<> runResearch(QString question, AiSettings settings, bool reviewFirst);
  QCoro::Task<bool> streamInto(std::shared_ptr<CancelToken> cancel, QList<RequestMessage> messages);
  QCoro::Task<> finish(bool reviewFirst, QSet<QString> allowedIds);
  std::shared_ptr<CancelToken> restart();
  void showFailure(std::exception_ptr failure, const std::shared_ptr<CancelToken>& cancel, const AiSettings& settings);
  void setReply(const QString& text);

  ResearchServices services_;
  MapNode node_;
  QList<MapNode> sheetNodes_;
  ResearchState state_;
  std::shared_ptr<CancelToken> cancel_;
  bool disposed_ = false;
};

} // namespace corvane
