#pragma once

#include "ai/providers/agent/agent_run.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/limits/context_limit.h"
#include "analysis/engine/folder/project_file_system.h"
#include "analysis/engine/manual/manual_answers.h"
#include "analysis/engine/manual/manual_plan.h"
#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/requests/expansion_requester.h"
#include "model/node_measurer.h"
#include "platform/cancel_token.h"
#include "runtimes/local_runtime_driver.h"
#include "settings/ai_settings.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppDatabase;
class UndoHistories;
class UndoHistory;

// The application's services a manual expansion reads: the store and each map's work queue, the
// AI settings, the local runtimes, the learned context windows and the AI client.
struct ManualExpansionServices {
  AppDatabase* database = nullptr;
  UndoHistories* histories = nullptr;
  std::function<AiSettings()> aiSettings;
  runtimes::LocalRuntimeDrivers* runtimeDrivers = nullptr;
  // The learned window of a modelLimitKey, none when nothing was learned.
  std::function<std::optional<ContextLimit>(const QString& key)> learnedLimit;
  std::function<std::shared_ptr<AiClient>()> client;
  std::shared_ptr<const ProjectFileSystem> fileSystem = localFileSystem();
  AgentClock clock = systemAgentClock();
};

// One "extend from code" of one analysed node: any number of requests, each answered as
// proposals before anything is written, and the apply that writes accepted proposals as one
// entry of the map's undo history and records the addition in the sheet's run.
class ManualExpansion : public std::enable_shared_from_this<ManualExpansion> {
 public:
  ManualExpansion(ManualExpansionServices services, QString mapId, QString sheetId, QString nodeId, ManualSession session,
                  std::shared_ptr<AnalysisProject> project, std::shared_ptr<ExpansionRequester> requester,
                  std::function<void()> closeRequester);

  const QString& mapId() const { return mapId_; }
  const QString& sheetId() const { return sheetId_; }
  const QString& nodeId() const { return nodeId_; }
  const ManualSession& session() const { return session_; }
  const LensInfo& lensInfo() const { return session_.lens; }
  // The requester's agent events (turns, tool calls, refusals) as its eventOccurred signal;
  // nothing more is sent once the expansion is closed.
  ExpansionRequester& events() const { return *requester_; }
  bool closed() const { return closed_; }

  // Call on the UI thread and keep the expansion alive until it completes.
  QCoro::Task<ManualAnswer> request(std::shared_ptr<CancelToken> stop);
  // `history` is the map's undo history; `measurer` lays out the sheet.
  QCoro::Task<ManualApplyOutcome> apply(ManualProposals proposals, NodeMeasurer measurer, UndoHistory* history);
  // Only the first call does anything.
  void close();

 private:
  QCoro::Task<ManualAnswer> ask(std::shared_ptr<CancelToken> stop);
  void journal(const ManualMergePlan& plan, const EditBatchOutcome& outcome, const QList<MapNode>& before);

  ManualExpansionServices services_;
  QString mapId_;
  QString sheetId_;
  QString nodeId_;
  ManualSession session_;
  std::shared_ptr<AnalysisProject> project_;
  std::shared_ptr<ExpansionRequester> requester_;
  std::function<void()> closeRequester_;
  bool closed_ = false;
};

// Prepares the expansion of one node: the sheet's run, the node, the project folder, the model
// and its window, the project's survey and the requester, reading the stop token after each
// step that waits. Every refusal is a sentence for the user.
QCoro::Task<ManualPrepareOutcome> prepareManualExpansion(ManualExpansionServices services, std::shared_ptr<CancelToken> stop,
                                                         QString mapId, QString nodeId, QString sheetId);

} // namespace corvane
