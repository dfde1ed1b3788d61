#pragma once

#include "app/frame/app_dialog.h"
#include "storage/store/session/data_directory_move.h"

#include <QCoroTask>
#include <QLabel>
#include <QStackedWidget>

#include <optional>

namespace corvane {

class DatabaseSession;

// Confirms and runs the move of the data directory: confirm, migrating, failed (with "Retry")
// and done. Accepted with the result after "Close"; rejected when cancelled.
class DatabaseMoveScreen : public AppDialog {
  Q_OBJECT
 public:
  enum class Phase { confirm, migrating, failed, done };

  DatabaseMoveScreen(DatabaseSession& session, QString newDirectory, QString currentDirectory, QWidget* parent = nullptr);

  Phase phase() const { return phase_; }
  const std::optional<MigrationResult>& result() const { return result_; }
  void migrate();
  // Ignored while the work runs: closing then would hide how it ended.
  void reject() override;

 signals:
  void phaseChanged(corvane::DatabaseMoveScreen::Phase phase);

 private:
  struct Parts;
  static Parts layOut(const QString& newDirectory);
  DatabaseMoveScreen(DatabaseSession& session, QString newDirectory, QString currentDirectory, Parts parts, QWidget* parent);
  QCoro::Task<> run();
  void enter(Phase phase);

  DatabaseSession& session_;
  const QString newDirectory_;
  const QString currentDirectory_;
  Phase phase_ = Phase::confirm;
  std::optional<MigrationResult> result_;

  QStackedWidget* pages_;
  QLabel* failure_;
  QLabel* doneText_;
  QPushButton* cancel_;
  QPushButton* migrate_;
  QPushButton* retry_;
  QPushButton* close_;
};

// Shows the move without a nested event loop; the result after a completed move, else nothing.
QCoro::Task<std::optional<MigrationResult>> moveDatabaseInDialog(DatabaseSession& session, QString newDirectory,
                                                                 QString currentDirectory, QWidget* parent);

} // namespace corvane
