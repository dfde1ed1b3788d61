#pragma once

#include "ai/map/extend/article_tools_extend.h"
#include "ai/map/extend/edit_loop.h"
#include "ai/map/extend/extend_target.h"
#include "ai/providers/chat_message.h"
#include "articles/grounding/grounding_service.h"
#include "platform/cancel_token.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AiClient;
class AiJobRegistry;
class AiSettingsSource;
class NodeMeasurer;
class UndoHistories;

// The grounding lookup of an extend run: none when the article data is switched off or the lookup
// was cancelled; a result without a block when the data is missing, late or failed.
using ExtendGroundingLookup =
    std::function<QCoro::Task<std::optional<GroundingResult>>(ExtendTarget target, std::shared_ptr<CancelToken> cancel)>;

// The AI services of the application that an extend run asks, from the composition root.
struct ExtendAiServices {
  AiSettingsSource* settings = nullptr;
  AiJobRegistry* jobs = nullptr;
  std::function<std::shared_ptr<AiClient>()> client;
  // Empty: no article-tool path.
  ArticleAgentRun articleAgent;
  // Empty: no grounding papers.
  ExtendGroundingLookup grounding;
  // A question about a node grounded in papers by the node's texts, and the early start of that
  // lookup, which a later one with the same texts and question picks up (research). Empty: none.
  std::function<QCoro::Task<std::optional<GroundingResult>>(QList<WeightedText> texts, GroundingFocus focus)> groundQuestion;
  std::function<QCoro::Task<>(QList<WeightedText> texts, GroundingFocus focus)> lookUpEarly;
  // Readies the article data in the background when it is on and the model uses no tools, so a
  // chat's first grounding is quick. Empty: nothing to ready.
  std::function<QCoro::Task<>()> pinArticleDataEarly;
};

// What an extend run works with: the AI services and the map's editing.
struct ExtendServices {
  ExtendAiServices ai;
  UndoHistories* histories = nullptr;
  // The measurer the sheet is laid out with, which the applier measures and places by.
  std::function<NodeMeasurer&(const QString& sheetId)> sheetLayout;
  EditLoopClock clock = &std::chrono::steady_clock::now;
};

// What an extend dialog shows of its run.
struct ExtendState {
  QString reply;
  bool running = false;
  bool applying = false;
  bool autoStarted = false;
  std::optional<QString> message;
  std::optional<QString> detail;
  std::optional<QDateTime> startedAt;
  QString systemPrompt;
  QString userPrompt;
  std::optional<MapEdits> edits;
  std::optional<ToolExtendResult> toolResult;
  QList<PaperSource> papers;
  int leftOut = 0;
  std::optional<QString> toolStatus;
  bool answeredWithoutArticleData = false;
  int attempt = 1;
  int of = kEditLoopAttempts;

  // Apply needs a finished run with at least one edit, and nothing applying.
  bool canApply() const { return !running && !applying && edits && !edits->isEmpty(); }
};

// The start, run, tool-path and apply flows of one extend dialog, map or node. It starts by
// itself once the settings are loaded and the model is free; each run holds the model from the
// job registry until it ends, also when it fails or is cancelled. Destroying the session cancels
// its run ("user") and drops whatever the run still reports.
class ExtendSession : public QObject {
  Q_OBJECT
 public:
  ExtendSession(ExtendServices services, ExtendTarget target, QObject* parent = nullptr);
  ~ExtendSession() override;

  const ExtendTarget& target() const { return target_; }
  const ExtendState& state() const { return state_; }
  // The notice of the job that holds the model, while the dialog waits for it.
  std::optional<AiJobBlocker> blocker() const;

  // Schedules the start flow after the current event-loop turn when the settings are loaded, no
  // run was started by itself yet and no job holds the model.
  void autoStartIfReady();
  // The start flow: checks the settings, takes the model and runs; completes when the run ended.
  QCoro::Task<> start();
  // Cancels the run ("user") and says "Stopped.".
  void stop();
  // Applies the ready edits as one history entry with their contribution rows and marks; completes
  // once the batch is saved (then `applied`) or refused.
  QCoro::Task<> apply();
  // The dialog closed: its run is cancelled ("user"), nothing more is reported and nothing starts.
  void dispose();
  bool isDisposed() const { return disposed_; }

 signals:
  void changed();
  // The reply starts again from nothing / grows by a piece.
  void replyReset();
  void replyDelta(const QString& text);
  void applied();
  // Apply found nothing to do on the sheet; the dialog stays open with its edits.
  void nothingApplied(const QString& message);
  // Apply could not save the batch: nothing of it remains, the edits stay.
  void applyFailed(const QString& message);

 private:
  QCoro::Task<> run(AiSettings settings);
  void resetForRun();
  void showFailure(const QString& message, const QString& detail);
  QString promptWith(const ModelFamilyProfile& profile, const std::optional<QString>& papers) const;

  ExtendServices services_;
  ExtendTarget target_;
  ExtendState state_;
  std::shared_ptr<CancelToken> cancel_;
  bool disposed_ = false;
};

} // namespace corvane
