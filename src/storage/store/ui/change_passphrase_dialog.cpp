/*
 * Asks for a new passphrase, typed twice, and an optional key file, then hands both to the session
 * to change them on the open database. Signals from the widgets set flags or start a coroutine,
 * and refresh() brings the widgets in line with the flags. submit() starts run(), which checks the
 * input, sets busy_ and awaits the session; further submits, picks and rejects are dropped until
 * that ends. Success accepts the dialog, failure leaves it open with the reason, and
 * changePassphraseInDialog() turns the outcome into one awaitable bool.
 */
#include "storage/store/ui/change_passphrase_dialog.h"

#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "app/log/app_error.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "storage/store/session/database_session.h"
#include "storage/store/session/passphrase_strength.h"
#include "storage/store/ui/passphrase_obscuring.h"
#include "storage/store/ui/screen_parts.h"

#include <QCoroSignal>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane {

// Creating a Parts creates a full set of parentless widgets, so a dialog needs exactly one; copies
// share the same pointers. The widgets get an owner when they enter a parent's layout or the
// dialog.
struct ChangePassphraseDialog::Parts {
  QWidget* content = new QWidget;
  QLineEdit* passphrase = new QLineEdit;
  QLineEdit* confirmation = new QLineEdit;
  QCheckBox* useKeyFile = new QCheckBox(QStringLiteral("Use a key file"));
  QLabel* keyFileName = plainLabel();
  QPushButton* pick = new QPushButton(QStringLiteral("Select key file"));
  QLabel* error = errorText();
  QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"));
  BusyButton* change = new BusyButton(QStringLiteral("Change"));
};

// Static because it runs before the dialog exists. Cancel and Change stay out of the column: the
// constructor passes them to AppDialog as its buttons.
ChangePassphraseDialog::Parts ChangePassphraseDialog::layOut() {
  Parts parts;
  auto* column = new QVBoxLayout(parts.content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  parts.passphrase->setObjectName(QStringLiteral("new_passphrase"));
  parts.passphrase->setPlaceholderText(QStringLiteral("New passphrase"));
  parts.confirmation->setObjectName(QStringLiteral("confirm_passphrase"));
  parts.confirmation->setPlaceholderText(QStringLiteral("Confirm passphrase"));
  for (QLineEdit* field : {parts.passphrase, parts.confirmation}) field->setMinimumHeight(36);
  column->addWidget(new QLabel(QStringLiteral("New passphrase")));
  column->addWidget(parts.passphrase);
  column->addWidget(new QLabel(QStringLiteral("Confirm passphrase")));
  column->addWidget(parts.confirmation);
  column->addSpacing(4);
  parts.useKeyFile->setObjectName(QStringLiteral("key_file_toggle"));
  parts.keyFileName->setObjectName(QStringLiteral("key_file_name"));
  parts.keyFileName->setContentsMargins(26, 0, 0, 0);
  parts.keyFileName->setForegroundRole(QPalette::PlaceholderText);
  parts.pick->setObjectName(QStringLiteral("key_file_pick"));
  parts.pick->setMinimumHeight(32);
  parts.pick->setIcon(GlyphIcon::icon(Glyph::key, parts.pick->palette().color(QPalette::ButtonText)));
  column->addWidget(parts.useKeyFile);
  column->addWidget(parts.keyFileName);
  column->addWidget(parts.pick, 0, Qt::AlignLeft);
  column->addWidget(parts.error);
  parts.cancel->setObjectName(QStringLiteral("change_cancel"));
  parts.change->setObjectName(QStringLiteral("change_submit"));
  parts.change->setDefault(true);
  makePrimary(parts.change);
  return parts;
}

// AppDialog takes the content and buttons in its constructor, so layOut() has to build them first;
// delegating lets one Parts serve both the base class and the members.
ChangePassphraseDialog::ChangePassphraseDialog(DatabaseSession& session, FilePicker* picker, QWidget* parent)
    : ChangePassphraseDialog(session, picker, layOut(), parent) {}

ChangePassphraseDialog::ChangePassphraseDialog(DatabaseSession& session, FilePicker* picker, Parts parts, QWidget* parent)
    : AppDialog({QStringLiteral("Change passphrase"), nullptr, parts.content, {parts.cancel, parts.change}}, parent),
      session_(session),
      picker_(picker),
      passphrase_(parts.passphrase),
      confirmation_(parts.confirmation),
      obscureToggle_(parts.passphrase->addAction(QIcon(), QLineEdit::TrailingPosition)),
      useKeyFileBox_(parts.useKeyFile),
      keyFileName_(parts.keyFileName),
      pickButton_(parts.pick),
      error_(parts.error),
      cancel_(parts.cancel),
      change_(parts.change) {
  setObjectName(QStringLiteral("change_passphrase_dialog"));
  setMinimumWidth(440);
  obscureToggle_->setObjectName(QStringLiteral("obscure_toggle"));
  connect(obscureToggle_, &QAction::triggered, this, [this] {
    obscured_ = !obscured_;
    refresh();
  });
  connect(useKeyFileBox_, &QCheckBox::toggled, this, [this](bool on) {
    useKeyFile_ = on;
    refresh();
  });
  connect(pickButton_, &QPushButton::clicked, this, [this] {
    if (!busy_) fireAndForget(pick());
  });
  connect(cancel_, &QPushButton::clicked, this, &ChangePassphraseDialog::reject);
  connect(change_, &QPushButton::clicked, this, &ChangePassphraseDialog::submit);
  // Return in either field takes the same path as the button, so the checks in run() apply to it
  // too.
  connect(passphrase_, &QLineEdit::returnPressed, this, &ChangePassphraseDialog::submit);
  connect(confirmation_, &QLineEdit::returnPressed, this, &ChangePassphraseDialog::submit);
  // Puts the starting flags on the widgets: text obscured, key file row hidden, nothing busy.
  refresh();
}

// Reads the flags and changes none of them, so it can be called at any time; code that changes a
// flag calls it afterwards.
void ChangePassphraseDialog::refresh() {
  setPassphrasesObscured({passphrase_, confirmation_}, obscureToggle_, obscured_);
  const QString name = keyFile_ ? keyFile_->name : QStringLiteral("No file selected");
  // Eliding in the middle keeps the start and the extension of a long file name readable within
  // 360 pixels.
  keyFileName_->setText(keyFileName_->fontMetrics().elidedText(name, Qt::ElideMiddle, 360));
  keyFileName_->setVisible(useKeyFile_);
  pickButton_->setVisible(useKeyFile_);
  pickButton_->setEnabled(!busy_);
  cancel_->setEnabled(!busy_);
  change_->setBusy(busy_);
}

// QDialog sends Escape and a close of the window through reject() as well, so this one check
// covers them along with the Cancel button.
void ChangePassphraseDialog::reject() {
  if (!busy_) AppDialog::reject();
}

// A QCoro task starts running at once and run() sets busy_ before it first suspends, so a second
// trigger during the change stops here.
void ChangePassphraseDialog::submit() {
  if (!busy_) fireAndForget(run());
}

QCoro::Task<> ChangePassphraseDialog::pick() {
  if (!picker_) co_return;
  QPointer<ChangePassphraseDialog> self(this);
  QCoro::Task<KeyFilePick> picking = pickKeyFile(*picker_);
  KeyFilePick pick = co_await picking;
  if (!self) co_return;
  if (!pick.error.isEmpty()) showError(error_, pick.error);
  // A pick that brings no file leaves the earlier choice in place.
  if (!pick.file) co_return;
  keyFile_ = std::move(*pick.file);
  refresh();
}

// The checks run in order and the first that fails is the one shown: "abc" against "abd" reports
// the mismatch, and the strength is not looked at.
QCoro::Task<> ChangePassphraseDialog::run() {
  showError(error_, QString());
  const QString passphrase = passphrase_->text();
  if (passphrase.isEmpty()) co_return showError(error_, QStringLiteral("Enter a new passphrase."));
  if (confirmation_->text() != passphrase) co_return showError(error_, QStringLiteral("Passphrases do not match."));
  if (passphraseStrength(passphrase) < kMinimumPassphraseStrength)
    co_return showError(error_, QStringLiteral("Passphrase is too weak."));
  if (useKeyFile_ && !keyFile_) co_return showError(error_, QStringLiteral("Select a key file."));
  QPointer<ChangePassphraseDialog> self(this);
  busy_ = true;
  refresh();
  std::optional<QByteArray> keyFile;
  // Follows the checkbox and not the stored pick: a file chosen before the box was cleared stays
  // in keyFile_ but is not sent.
  if (useKeyFile_) keyFile = keyFile_->bytes;
  std::exception_ptr failure;
  try {
    QCoro::Task<> changing = session_.changePassphrase(passphrase, keyFile);
    co_await changing;
  } catch (...) {
    // Kept for later, since the dialog may be gone by now on failure as well as on success; the
    // widgets are touched after the check of self.
    failure = std::current_exception();
  }
  if (!self) co_return;
  busy_ = false;
  refresh();
  if (failure) co_return showError(error_, QStringLiteral("Failed: ") + errorText(failure));
  accept();
}

// run() accepts the dialog after a successful change, so cancelling or dismissing it gives false.
// The QPointer covers a dialog destroyed along with its parent before the wait ends.
QCoro::Task<bool> changePassphraseInDialog(DatabaseSession& session, FilePicker* picker, QWidget* parent) {
  QPointer<ChangePassphraseDialog> dialog = new ChangePassphraseDialog(session, picker, parent);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (dialog) dialog->deleteLater();
  co_return result == QDialog::Accepted;
}

} // namespace corvane
