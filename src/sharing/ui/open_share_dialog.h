#pragma once

#include "app/frame/app_dialog.h"
#include "sharing/share_file.h"
#include "sharing/share_header.h"
#include "storage/store/ui/passphrase_form.h"

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;

namespace corvane {

class FilePicker;

// Asks for the password of a received share file, and its key file when the header says one was
// used. Opens with an empty password, no key file and `error` (the previous attempt's failure).
class OpenShareDialog : public AppDialog {
  Q_OBJECT
 public:
  OpenShareDialog(const ShareHeader& header, QString error, FilePicker* picker, QWidget* parent = nullptr);

  // What "Open" accepted; none until then.
  const std::optional<ShareCredentials>& credentials() const { return credentials_; }

 private:
  void submit();
  void setError(const QString& error);

  bool needsKeyFile_;
  QLineEdit* password_;
  PassphraseForm* keyFileForm_ = nullptr;
  std::optional<ChosenKeyFile> keyFile_;
  QLabel* error_;
  std::optional<ShareCredentials> credentials_;
};

// Shows the dialog modally; the credentials, or none when cancelled or closed.
QCoro::Task<std::optional<ShareCredentials>> askShareCredentials(QWidget* parent, FilePicker* picker, ShareHeader header,
                                                                 QString error);

} // namespace corvane
