#pragma once

#include "app/frame/app_dialog.h"
#include "storage/store/ui/passphrase_form.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace corvane {

class BusyButton;
class DatabaseSession;
class FilePicker;

// Changes the passphrase and key file of the open database. Accepted once the change is made;
// rejected when cancelled or dismissed.
class ChangePassphraseDialog : public AppDialog {
  Q_OBJECT
 public:
  ChangePassphraseDialog(DatabaseSession& session, FilePicker* picker, QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  void submit();
  // Ignored while the work runs: closing then would hide how it ended.
  void reject() override;

 private:
  struct Parts;
  static Parts layOut();
  ChangePassphraseDialog(DatabaseSession& session, FilePicker* picker, Parts parts, QWidget* parent);
  QCoro::Task<> run();
  QCoro::Task<> pick();
  void refresh();

  DatabaseSession& session_;
  FilePicker* picker_;
  bool useKeyFile_ = false;
  std::optional<ChosenKeyFile> keyFile_;
  bool busy_ = false;
  bool obscured_ = true;

  QLineEdit* passphrase_;
  QLineEdit* confirmation_;
  QAction* obscureToggle_;
  QCheckBox* useKeyFileBox_;
  QLabel* keyFileName_;
  QPushButton* pickButton_;
  QLabel* error_;
  QPushButton* cancel_;
  BusyButton* change_;
};

// Shows the dialog without a nested event loop; true when the passphrase was changed.
QCoro::Task<bool> changePassphraseInDialog(DatabaseSession& session, FilePicker* picker, QWidget* parent);

} // namespace corvane
