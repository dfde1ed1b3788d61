#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace corvane {

class BusyButton;
class DatabaseSession;
class FilePicker;
class ProgressCircle;

// "Retry", "Choose a different data directory…" and "Reset to default location": the ways out
// of a directory that does not open. The session then decides afresh and the root view follows.
class DataDirectoryActions : public QWidget {
  Q_OBJECT
 public:
  DataDirectoryActions(DatabaseSession& session, FilePicker* picker, bool showRetry, QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }

 private:
  QCoro::Task<> run(std::function<QCoro::Task<>()> action, QString failurePrefix);
  QCoro::Task<> chooseFolder();
  void setBusy(bool busy);

  DatabaseSession& session_;
  FilePicker* picker_;
  bool busy_ = false;
  QList<QPushButton*> buttons_;
  ProgressCircle* progress_;
  QLabel* error_;
};

} // namespace corvane
