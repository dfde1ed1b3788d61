/*
 * Asks for what is needed to open a share file and hands it back as ShareCredentials. The
 * constructor fills the dialog's empty content from the header, adding the key file form only if
 * the file needs one. Open and the Return key both lead to submit, which either shows what is
 * missing or stores the credentials and accepts. askShareCredentials reads them after the dialog
 * closes, and gets none if nothing was accepted.
 */
#include "sharing/ui/open_share_dialog.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/plain_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kContentWidth = 420;

AppDialog::Options openOptions() {
  AppDialog::Options options;
  options.title = QStringLiteral("Open shared map");
  // An empty widget for now; the constructor reaches it through content() and lays the fields out
  // in it.
  options.content = new QWidget;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("share_import_cancel")),
                     filledButton(QStringLiteral("Open"), QStringLiteral("share_import_confirm"))};
  return options;
}

} // namespace

OpenShareDialog::OpenShareDialog(const ShareHeader& header, QString error, FilePicker* picker, QWidget* parent)
    : AppDialog(openOptions(), parent), needsKeyFile_(header.usesKeyFile) {
  setObjectName(QStringLiteral("share_import_password_dialog"));
  QWidget* body = content();
  body->setFixedWidth(kContentWidth);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  // Any scope kind other than "subtree" is described as a whole map.
  auto* scope = plainLabel(header.scopeKind == QStringLiteral("subtree") ? QStringLiteral("This file contains a branch of a map.")
                                                                         : QStringLiteral("This file contains a whole map."));
  scope->setWordWrap(true);
  layout->addWidget(scope);

  password_ = new QLineEdit;
  password_->setObjectName(QStringLiteral("share_import_password_field"));
  password_->setPlaceholderText(QStringLiteral("Password"));
  password_->setAccessibleName(QStringLiteral("Password"));
  password_->setEchoMode(QLineEdit::Password);
  layout->addWidget(plainLabel(QStringLiteral("Password")));
  layout->addWidget(password_);
  connect(password_, &QLineEdit::returnPressed, this, &OpenShareDialog::submit);

  // Without this form keyFile_ can never be set, so submit passes no key file for a header that
  // does not ask for one.
  if (needsKeyFile_) {
    keyFileForm_ = new PassphraseForm(picker, QStringLiteral("This file also needs its key file"), true,
                                      {{},
                                       [this](ChosenKeyFile file) {
                                         // The file is stored before the form is redrawn from it,
                                         // and an earlier message such as "Select your key file."
                                         // is cleared.
                                         keyFile_ = std::move(file);
                                         keyFileForm_->setState(true, keyFile_, false);
                                         setError({});
                                       },
                                       [this](QString message) { setError(message); }});
    keyFileForm_->setState(true, keyFile_, false);
    layout->addWidget(keyFileForm_);
  }

  error_ = plainLabel();
  error_->setObjectName(QStringLiteral("share_import_error"));
  error_->setWordWrap(true);
  QPalette palette = error_->palette();
  palette.setColor(QPalette::WindowText, errorColor(palette));
  error_->setPalette(palette);
  layout->addWidget(error_);
  // Comes after error_ is created, since setError writes to it. An empty error leaves the line
  // hidden.
  setError(error);

  auto* open = findChild<QPushButton*>(QStringLiteral("share_import_confirm"));
  // Return in the password field already calls submit; an auto-default button could answer the
  // same key press and submit twice.
  open->setAutoDefault(false);
  connect(open, &QPushButton::clicked, this, &OpenShareDialog::submit);
  connect(findChild<QPushButton*>(QStringLiteral("share_import_cancel")), &QPushButton::clicked, this, &QDialog::reject);
  password_->setFocus();
}

// Each failed check leaves the dialog open with its message. The password is tested only for being
// empty; whether it opens the file is not decided here.
void OpenShareDialog::submit() {
  if (password_->text().isEmpty()) return setError(QStringLiteral("Enter the password."));
  if (needsKeyFile_ && !keyFile_) return setError(QStringLiteral("Select your key file."));
  // Set before accept(), so that whoever reacts to the closing finds the credentials in place.
  credentials_ = ShareCredentials{password_->text(), keyFile_ ? std::optional<QByteArray>(keyFile_->bytes) : std::nullopt};
  accept();
}

// The line is hidden when there is no message, so it takes up no room in the layout.
void OpenShareDialog::setError(const QString& error) {
  error_->setText(error);
  error_->setVisible(!error.isEmpty());
}

QCoro::Task<std::optional<ShareCredentials>> askShareCredentials(QWidget* parent, FilePicker* picker, ShareHeader header,
                                                                 QString error) {
  auto* dialog = new OpenShareDialog(header, std::move(error), picker, parent);
  return closedDialogResult<std::optional<ShareCredentials>>(
      dialog, [](const OpenShareDialog& shown) { return shown.credentials(); }, std::nullopt);
}

} // namespace corvane
