#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

namespace corvane {

class BusyButton;
class DatabaseSession;
class FilePicker;

// While the session decides: a progress circle, and after a while the ways out of a directory
// that does not answer.
class DatabaseOpeningScreen : public QWidget {
  Q_OBJECT
 public:
  DatabaseOpeningScreen(DatabaseSession& session, FilePicker* picker,
                        std::chrono::milliseconds slowAfter = std::chrono::seconds(8), QWidget* parent = nullptr);
  bool isSlow() const { return slow_; }

 private:
  QTimer slowTimer_;
  QWidget* slowPart_;
  bool slow_ = false;
};

// The database could not be opened: the message, the folder, and the directory actions.
class DatabaseErrorScreen : public QWidget {
  Q_OBJECT
 public:
  DatabaseErrorScreen(DatabaseSession& session, FilePicker* picker, std::optional<QString> errorMessage,
                      std::optional<QString> dataDirectoryPath, QWidget* parent = nullptr);
};

// An encrypted database without its key header: how to recover, and a fresh start.
class CredentialsMissingScreen : public QWidget {
  Q_OBJECT
 public:
  CredentialsMissingScreen(DatabaseSession& session, FilePicker* picker, QWidget* parent = nullptr);
  bool isBusy() const { return busy_; }

 private:
  QCoro::Task<> deleteAndStartFresh();

  DatabaseSession& session_;
  BusyButton* reset_;
  QLabel* error_;
  bool busy_ = false;
};

// The confirmation of the fresh start; true when the user chose "Delete and start fresh".
QCoro::Task<bool> confirmResetAllData(QWidget* parent);

} // namespace corvane
