#pragma once

#include "ai/providers/jobs/ai_job.h"
#include "analysis/runs/extend/extend_from_code_session.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane {

class AiJobRegistry;
struct EditBatchOutcome;

// What the dialog's state reads and who writes after an accepted answer.
struct ExtendFromCodeDialogServices {
  AiJobRegistry* jobs = nullptr;
  ExtendFromCodePrepare prepare;
  // The last path segment of the project folder recorded for the map, "" when none is.
  std::function<QString()> projectFolderName;
  // Points the map at a new project folder: none when done, "" when nothing was chosen, else a refusal.
  std::function<QCoro::Task<std::optional<QString>>()> relocateFolder;
  // Called once an accepted answer is on the map: its markers, the reload, the index pass.
  std::function<void(const EditBatchOutcome& outcome)> applied;
  // Opens the AI settings with their diagnostics over `from`, for a failed or stopped answer.
  std::function<void(QWidget* from)> runDiagnostics;
  QDateTime (*clock)() = &QDateTime::currentDateTimeUtc;
};

// One extend from code of one node, without widgets: it takes the model as an analysis job for each run
// (prepare once, then request), keeps the last answer, and writes accepted proposals. `changed` asks the
// dialog to rebuild; `finished` asks it to close after an apply.
class ExtendFromCodeDialogState : public QObject {
  Q_OBJECT
 public:
  ExtendFromCodeDialogState(ExtendFromCodeDialogServices services, QString mapId, QString nodeId,
                            QObject* parent = nullptr);
  ~ExtendFromCodeDialogState() override;

  // Prepares (once) and asks; does nothing while a run goes.
  void run();
  // Cancels the current run; the answer becomes "stopped" at once.
  void stop();
  void apply();
  void relocateFolder();
  // The dialog is going away: the run is cancelled, the session closed, and nothing changes after.
  void close();

  QString projectFolderName() const;
  const std::function<void(QWidget* from)>& runDiagnostics() const { return services_.runDiagnostics; }

  bool running() const { return running_; }
  bool applying() const { return applying_; }
  bool holdsModel() const { return leaseHeld_; }
  bool hasSession() const { return session_ != nullptr; }
  const std::optional<ManualAnswer>& answer() const { return answer_; }
  const std::optional<QString>& refusal() const { return refusal_; }
  const std::optional<AiJobBlocker>& blocker() const { return blocker_; }
  const QDateTime& startedAt() const { return startedAt_; }
  int toolCalls() const { return toolCalls_; }
  const std::optional<QString>& lastToolText() const { return lastToolText_; }
  // Accept is offered only for proposals that change something, while nothing else goes on.
  bool canAccept() const;

 signals:
  void changed();
  void finished();

 private:
  QCoro::Task<> runSteps();
  QCoro::Task<> applySteps();
  QCoro::Task<> relocateSteps();
  void watchJobs();
  void toolCallSeen(const QString& text);

  ExtendFromCodeDialogServices services_;
  QString mapId_;
  QString nodeId_;
  bool shown_ = true;
  std::shared_ptr<ExtendFromCodeSession> session_;
  std::optional<ManualAnswer> answer_;
  std::optional<QString> refusal_;
  std::optional<AiJobBlocker> blocker_;
  std::shared_ptr<CancelToken> cancelToken_;
  bool leaseHeld_ = false;
  QDateTime startedAt_;
  bool running_ = false;
  bool applying_ = false;
  // Proposals are written at most once; the dialog closes after.
  bool applied_ = false;
  int toolCalls_ = 0;
  std::optional<QString> lastToolText_;
};

} // namespace corvane
