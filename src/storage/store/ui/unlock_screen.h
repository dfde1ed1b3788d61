#pragma once

#include "storage/store/ui/passphrase_form.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QWidget>

#include <optional>

namespace corvane {

class BusyButton;
class DatabaseSession;
class FilePicker;
class NoticeBox;
struct DatabaseOpenState;

// Where the user first protects the database with a passphrase (set-up mode) and later unlocks
// it. It never navigates: on success the session publishes `unlocked` and the root view follows.
class UnlockScreen : public QWidget {
  Q_OBJECT
 public:
  UnlockScreen(DatabaseSession& session, FilePicker* picker, bool setupMode, bool usesKeyFile, QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  // Submits the form as the primary button does.
  void submit();

 private:
  QCoro::Task<> run();
  QWidget* buildForm(FilePicker* picker);
  void refresh();
  void showNotice(const DatabaseOpenState& state);
  void setError(const QString& message);
  std::optional<QByteArray> keyFileBytes() const;

  DatabaseSession& session_;
  const bool setupMode_;
  const bool usesKeyFile_;
  bool useKeyFile_;
  std::optional<ChosenKeyFile> keyFile_;
  bool remember_ = false;
  bool obscured_ = true;
  bool busy_ = false;

  NoticeBox* notice_ = nullptr;
  QLineEdit* passphrase_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  QProgressBar* strength_ = nullptr;
  QAction* obscureToggle_ = nullptr;
  PassphraseForm* keyFileForm_ = nullptr;
  QLabel* keyFileWarning_ = nullptr;
  QLabel* error_ = nullptr;
  BusyButton* submit_ = nullptr;
};

} // namespace corvane
