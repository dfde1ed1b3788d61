#pragma once

#include "app/frame/app_dialog.h"
#include "sharing/share_file.h"
#include "sharing/share_password.h"
#include "sharing/share_scope_lines.h"
#include "storage/store/ui/passphrase_form.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QToolButton;

namespace corvane {

class AppDatabase;
class ClipboardService;
class FilePicker;
class FileSaveService;

// What the share dialog reads, seals and saves through; tests pass stand-ins and a fixed random
// source.
struct ShareDialogServices {
  AppDatabase* database = nullptr;
  FilePicker* keyFilePicker = nullptr;
  FileSaveService* fileSave = nullptr;
  ClipboardService* clipboard = nullptr;
  RandomByteSource random = &secureRandomByte;
  ShareKeyDerivation derive = &derivePassphraseKey;
};

// What the share dialog shares: a whole map (no anchors) or the branches under the anchors.
struct ShareSubject {
  QString mapId;
  QString mapTitle;
  QStringList anchorNodeIds;
  std::optional<QString> nodeTitle;

  bool isBranch() const { return !anchorNodeIds.isEmpty(); }
};

// Seals a map or a branch into a password-protected share file saved where the user chooses,
// then shows the password that opens it. The password only ever reaches the clipboard as a
// secret copy.
class ShareDialog : public AppDialog {
  Q_OBJECT
 public:
  ShareDialog(ShareDialogServices services, ShareSubject subject, QWidget* parent = nullptr);

  // Counts what would travel; the scope line says "Preparing…" until then.
  QCoro::Task<> describeShareScope();
  // "Save file & copy password".
  QCoro::Task<> sealAndSave();

 private:
  void buildForm(QWidget* page);
  void buildDone(QWidget* page);
  void refresh();
  void setError(std::optional<QString> error);
  QString currentPassword() const;

  ShareDialogServices services_;
  ShareSubject subject_;
  bool typeOwn_ = false;
  QString generated_;
  bool useKeyFile_ = false;
  std::optional<ChosenKeyFile> keyFile_;
  bool busy_ = false;
  std::optional<QString> error_;
  std::optional<QString> savedPath_;
  std::optional<QString> sealedKeyFileName_;
  QString sealedPassword_;
  std::optional<ShareScopeCounts> counts_;

  QWidget* form_ = nullptr;
  QWidget* done_ = nullptr;
  QLabel* scopeLine_ = nullptr;
  QLabel* ancestorsLine_ = nullptr;
  QRadioButton* generateChoice_ = nullptr;
  QRadioButton* ownChoice_ = nullptr;
  QWidget* ownFields_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* confirm_ = nullptr;
  QProgressBar* strength_ = nullptr;
  QWidget* generatedRow_ = nullptr;
  QLineEdit* generatedField_ = nullptr;
  QToolButton* regenerate_ = nullptr;
  QToolButton* copy_ = nullptr;
  PassphraseForm* keyFileForm_ = nullptr;
  QLabel* keyFileAdvice_ = nullptr;
  QLabel* errorLine_ = nullptr;
  QWidget* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* doneButton_ = nullptr;
  QLineEdit* savedPassword_ = nullptr;
  QLabel* keyFileNeeded_ = nullptr;
};

// Shows the share dialog modally, counting what travels while it is open; ends when it closes.
QCoro::Task<> openShareDialog(ShareDialogServices services, QWidget* from, ShareSubject subject);

} // namespace corvane
