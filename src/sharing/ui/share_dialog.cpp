/*
 * Lets the user seal a map or branch into a password-protected file and save it. One dialog holds
 * two pages, the form and the confirmation, and refresh redraws both from the member state, so
 * handlers change state first and then call it. openShareDialog starts describeShareScope in the
 * background for the counts, while Save runs sealAndSave: build the transfer, encrypt it, ask for
 * a place, copy the password. Both coroutines can outlive the dialog and must check that it is
 * still there after each wait before touching members.
 */
#include "sharing/ui/share_dialog.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/plain_text.h"
#include "app/log/app_error.h"
#include "app/log/error_kind.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "interchange/file_names.h"
#include "interchange/file_save_service.h"
#include "platform/clipboard_service.h"
#include "sharing/share_transfer_build.h"
#include "storage/store/session/passphrase_strength.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kContentWidth = 460;
const QString kSaveFailed = QStringLiteral("Couldn't create the file: ");

// Buttons for both pages are created at once; refresh shows Cancel and Save or only Done. The
// doubled && is Qt's way to show one ampersand instead of marking a shortcut key.
AppDialog::Options shareOptions(const ShareSubject& subject) {
  AppDialog::Options options;
  options.title = subject.isBranch() ? QStringLiteral("Share this branch") : QStringLiteral("Share map");
  options.content = new QWidget;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("share_cancel")),
                     filledButton(QStringLiteral("Save file && copy password"), QStringLiteral("share_save")),
                     filledButton(QStringLiteral("Done"), QStringLiteral("share_done"))};
  return options;
}

QLabel* wrappedLabel(const QString& text = {}, const QString& objectName = {}) {
  auto* label = plainLabel(text);
  label->setWordWrap(true);
  if (!objectName.isEmpty()) label->setObjectName(objectName);
  return label;
}

// A monospaced, selectable single line for a password.
QLineEdit* passwordLine(const QString& objectName) {
  auto* line = new QLineEdit;
  line->setObjectName(objectName);
  line->setReadOnly(true);
  line->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  line->setAccessibleName(QStringLiteral("Password"));
  return line;
}

QToolButton* iconButton(QStyle::StandardPixmap icon, const QString& tip, const QString& objectName) {
  auto* button = new QToolButton;
  button->setObjectName(objectName);
  button->setIcon(button->style()->standardIcon(icon));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  return button;
}

// The label serves as placeholder and as accessible name, since the field has no separate caption.
QLineEdit* maskedField(const QString& label, const QString& objectName) {
  auto* field = new QLineEdit;
  field->setObjectName(objectName);
  field->setEchoMode(QLineEdit::Password);
  field->setPlaceholderText(label);
  field->setAccessibleName(label);
  return field;
}

} // namespace

// The base class is initialised first, so shareOptions reads `subject` before it is moved into
// subject_. Code after the initialiser list has to use subject_.
ShareDialog::ShareDialog(ShareDialogServices services, ShareSubject subject, QWidget* parent)
    : AppDialog(shareOptions(subject), parent), services_(std::move(services)), subject_(std::move(subject)) {
  setObjectName(QStringLiteral("share_dialog"));
  QWidget* body = content();
  body->setFixedWidth(kContentWidth);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  form_ = new QWidget;
  done_ = new QWidget;
  layout->addWidget(form_);
  layout->addWidget(done_);
  buildForm(form_);
  buildDone(done_);

  // The buttons were created by shareOptions and are found again by object name, so the names in
  // both places must match.
  cancel_ = findChild<QPushButton*>(QStringLiteral("share_cancel"));
  save_ = findChild<QPushButton*>(QStringLiteral("share_save"));
  doneButton_ = findChild<QPushButton*>(QStringLiteral("share_done"));
  // Keeps Return in a password field from pressing Save by way of auto-default.
  save_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(doneButton_, &QPushButton::clicked, this, &QDialog::accept);
  // The click cannot wait for a coroutine, so it is started and left to run; sealAndSave reports
  // its own failures.
  connect(save_, &QPushButton::clicked, this, [this] { fireAndForget(sealAndSave()); });
  // Has to come last: it writes to widgets from both pages and to the three buttons.
  refresh();
}

// Creates the form's widgets and wires them to the state. Most texts and visibility are left to
// refresh, which the constructor calls after both pages exist.
void ShareDialog::buildForm(QWidget* page) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  scopeLine_ = wrappedLabel({}, QStringLiteral("share_scope"));
  column->addWidget(scopeLine_);
  ancestorsLine_ = wrappedLabel({}, QStringLiteral("share_scope_ancestors"));
  QFont smaller = ancestorsLine_->font();
  // Relative to the current font: 10 points become 9.
  smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
  ancestorsLine_->setFont(smaller);
  column->addWidget(ancestorsLine_);

  generateChoice_ = new QRadioButton(QStringLiteral("Generate a password"));
  generateChoice_->setObjectName(QStringLiteral("share_pw_generate_choice"));
  ownChoice_ = new QRadioButton(QStringLiteral("Type my own"));
  ownChoice_->setObjectName(QStringLiteral("share_pw_own_choice"));
  auto* choices = new QButtonGroup(page);
  choices->addButton(generateChoice_);
  choices->addButton(ownChoice_);
  generateChoice_->setChecked(true);
  auto* choiceRow = new QHBoxLayout;
  choiceRow->addWidget(generateChoice_);
  choiceRow->addWidget(ownChoice_);
  choiceRow->addStretch();
  column->addLayout(choiceRow);
  // Listening to one button is enough: the group is exclusive, so choosing either one toggles
  // ownChoice_. The error is cleared because it may concern the kind of password just left.
  connect(ownChoice_, &QRadioButton::toggled, this, [this](bool on) {
    typeOwn_ = on;
    error_.reset();
    refresh();
  });

  ownFields_ = new QWidget;
  auto* own = new QVBoxLayout(ownFields_);
  own->setContentsMargins(0, 0, 0, 0);
  password_ = maskedField(QStringLiteral("Password"), QStringLiteral("share_pw_field"));
  confirm_ = maskedField(QStringLiteral("Confirm password"), QStringLiteral("share_pw_confirm_field"));
  strength_ = new QProgressBar;
  strength_->setObjectName(QStringLiteral("share_pw_strength"));
  strength_->setRange(0, 100);
  strength_->setTextVisible(false);
  strength_->setMaximumHeight(6);
  own->addWidget(password_);
  own->addWidget(confirm_);
  own->addWidget(strength_);
  column->addWidget(ownFields_);
  connect(password_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The clamp keeps the value inside the bar's 0 to 100 whatever the estimate returns: 0.5 shows
    // 50 and 1.3 would show 100.
    strength_->setValue(int(std::clamp(passphraseStrength(text), 0.0, 1.0) * 100));
  });

  generatedRow_ = new QWidget;
  auto* generatedLayout = new QHBoxLayout(generatedRow_);
  generatedLayout->setContentsMargins(0, 0, 0, 0);
  generatedField_ = passwordLine(QStringLiteral("share_generated_password"));
  regenerate_ = iconButton(QStyle::SP_BrowserReload, QStringLiteral("Generate a different password"),
                           QStringLiteral("share_pw_regenerate"));
  copy_ = iconButton(QStyle::SP_FileDialogDetailedView, QStringLiteral("Copy password"), QStringLiteral("share_pw_copy"));
  generatedLayout->addWidget(generatedField_, 1);
  generatedLayout->addWidget(regenerate_);
  generatedLayout->addWidget(copy_);
  column->addWidget(generatedRow_);
  // A password exists from the start, because generating is the default choice and Save may be
  // pressed straight away.
  generated_ = generateSharePassword(services_.random);
  connect(regenerate_, &QToolButton::clicked, this, [this] {
    generated_ = generateSharePassword(services_.random);
    refresh();
  });
  // Reads generated_ at the time of the click, so it copies the newest password after a
  // regeneration.
  connect(copy_, &QToolButton::clicked, this, [this] { services_.clipboard->copySecret(generated_); });

  // The callbacks handle, in order, the switch for using a key file, a chosen file and a failure.
  // A chosen file is kept when the switch goes off; sealAndSave then ignores it.
  keyFileForm_ = new PassphraseForm(services_.keyFilePicker, QStringLiteral("Use a key file (second factor)"), false,
                                    {[this](bool on) {
                                       useKeyFile_ = on;
                                       error_.reset();
                                       refresh();
                                     },
                                     [this](ChosenKeyFile file) {
                                       keyFile_ = std::move(file);
                                       error_.reset();
                                       refresh();
                                     },
                                     [this](QString message) { setError(message); }});
  column->addWidget(keyFileForm_);

  auto* advice = new QWidget;
  advice->setObjectName(QStringLiteral("share_advice"));
  auto* adviceColumn = new QVBoxLayout(advice);
  auto* channel = wrappedLabel(QStringLiteral("Send the password by a different channel than the file."));
  QFont semiBold = channel->font();
  semiBold.setWeight(QFont::DemiBold);
  channel->setFont(semiBold);
  adviceColumn->addWidget(channel);
  adviceColumn->addWidget(wrappedLabel(QStringLiteral("Anyone with both can read it, including the AI chat history.")));
  // Shown only while a key file is in use; refresh decides.
  keyFileAdvice_ = wrappedLabel(
      QStringLiteral("The key file must reach them too \u2014 by a third route, or it adds friction rather than protection."));
  adviceColumn->addWidget(keyFileAdvice_);
  column->addWidget(advice);

  errorLine_ = wrappedLabel({}, QStringLiteral("share_error"));
  QPalette palette = errorLine_->palette();
  palette.setColor(QPalette::WindowText, errorColor(palette));
  errorLine_->setPalette(palette);
  column->addWidget(errorLine_);

  progress_ = new QWidget;
  auto* progressColumn = new QVBoxLayout(progress_);
  progressColumn->setContentsMargins(0, 0, 0, 0);
  auto* running = new QProgressBar;
  // A range of 0 to 0 makes Qt show a moving busy bar, as the sealing reports no progress.
  running->setRange(0, 0);
  progressColumn->addWidget(running);
  progressColumn->addWidget(plainLabel(QStringLiteral("Encrypting\u2026")));
  column->addWidget(progress_);
}

// Builds the page for a finished save. Its password and key file lines are empty until refresh
// fills them from the sealed values.
void ShareDialog::buildDone(QWidget* page) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(wrappedLabel(QStringLiteral("\u2714 File saved."), QStringLiteral("share_saved")));
  column->addWidget(plainLabel(QStringLiteral("Password")));
  auto* row = new QHBoxLayout;
  savedPassword_ = passwordLine(QStringLiteral("share_saved_password"));
  auto* copyAgain = iconButton(QStyle::SP_FileDialogDetailedView, QStringLiteral("Copy password"),
                               QStringLiteral("share_saved_copy"));
  row->addWidget(savedPassword_, 1);
  row->addWidget(copyAgain);
  column->addLayout(row);
  // Copies the password the file was sealed with, not what the form holds now.
  connect(copyAgain, &QToolButton::clicked, this, [this] { services_.clipboard->copySecret(sealedPassword_); });
  column->addWidget(wrappedLabel(QStringLiteral("Copied to the clipboard. There is no way to recover it from the file.")));
  keyFileNeeded_ = wrappedLabel({}, QStringLiteral("share_saved_key_file"));
  column->addWidget(keyFileNeeded_);
}

// Derives the whole dialog from the members, so it can be called at any time and repeating it does
// no harm. It leaves the text of password_ and confirm_ alone, so typed passwords survive each
// redraw.
void ShareDialog::refresh() {
  // savedPath_ alone selects the page, and nothing resets it, so the dialog does not go back to
  // the form after a save.
  const bool showDone = savedPath_.has_value();
  form_->setVisible(!showDone);
  done_->setVisible(showDone);
  cancel_->setVisible(!showDone);
  save_->setVisible(!showDone);
  doneButton_->setVisible(showDone);

  scopeLine_->setText(shareScopeLine(subject_.isBranch(), counts_, subject_.mapTitle, subject_.nodeTitle));
  const std::optional<QString> ancestors = shareAncestorsLine(subject_.isBranch(), counts_);
  ancestorsLine_->setText(ancestors.value_or(QString()));
  ancestorsLine_->setVisible(ancestors.has_value());

  generateChoice_->setEnabled(!busy_);
  ownChoice_->setEnabled(!busy_);
  ownFields_->setVisible(typeOwn_);
  password_->setEnabled(!busy_);
  confirm_->setEnabled(!busy_);
  generatedRow_->setVisible(!typeOwn_);
  generatedField_->setText(generated_);
  regenerate_->setEnabled(!busy_);
  copy_->setEnabled(!busy_);
  keyFileForm_->setState(useKeyFile_, keyFile_, busy_);
  keyFileAdvice_->setVisible(useKeyFile_);
  errorLine_->setText(error_.value_or(QString()));
  errorLine_->setVisible(error_.has_value());
  progress_->setVisible(busy_);
  // Cancel is disabled during sealing too. The dialog can still go away by other routes, which is
  // why sealAndSave keeps checking.
  cancel_->setEnabled(!busy_);
  save_->setEnabled(!busy_);

  savedPassword_->setText(sealedPassword_);
  keyFileNeeded_->setVisible(sealedKeyFileName_.has_value());
  // The optional is dereferenced only when set; without a key file the line was just hidden and
  // its text does not matter.
  if (sealedKeyFileName_)
    keyFileNeeded_->setText(QStringLiteral("Needs the key file \"") + *sealedKeyFileName_ + QStringLiteral("\" as well."));
}

// Passing nullopt clears the message. It redraws everything, so other state changed just before
// the call appears in the same pass.
void ShareDialog::setError(std::optional<QString> error) {
  error_ = std::move(error);
  refresh();
}

QString ShareDialog::currentPassword() const { return typeOwn_ ? password_->text() : generated_; }

// Builds a complete transfer only to count its nodes and then discards it. sealAndSave builds its
// own later, so the file reflects the map at the time of saving.
QCoro::Task<> ShareDialog::describeShareScope() {
  QPointer<ShareDialog> self(this);
  try {
    auto building = buildShareTransfer(*services_.database, subject_.anchorNodeIds, subject_.mapId);
    const ShareTransfer transfer = co_await std::move(building);
    // The dialog may have been closed or deleted during the wait; a null `self` means that even
    // writing counts_ would touch freed memory.
    if (!self || !self->isVisible()) co_return;
    counts_ = ShareScopeCounts{int(transfer.scope.memberOriginIds.size()), int(transfer.scope.ancestorOriginIds.size())};
    refresh();
  } catch (...) {
    // A failure is only logged: the counts are informative, and the user can still save without
    // them.
    Log::error(QStringLiteral("[share] could not describe the scope"), {}, std::current_exception());
  }
}

// Cancelling the file dialog or a failure returns to the form with the entries kept; success moves
// on to the confirmation page. In each case where the dialog is still open, busy_ must be reset,
// or its controls stay disabled.
QCoro::Task<> ShareDialog::sealAndSave() {
  // A second start while one is running would seal and ask for a file twice.
  if (busy_) co_return;
  if (std::optional<QString> blocked = validateSealInput({typeOwn_, password_->text(), confirm_->text(), useKeyFile_,
                                                          keyFile_.has_value()})) {
    setError(std::move(blocked));
    co_return;
  }
  // Set before setError, whose refresh then disables the controls, shows the progress and clears
  // the old message together.
  busy_ = true;
  setError(std::nullopt);
  QPointer<ShareDialog> self(this);
  // Captures `self` by reference, which works because both live in the coroutine's frame. The null
  // test must come before isVisible().
  const auto stillOpen = [&self] { return self && self->isVisible(); };
  // Password, key file and clipboard are copied to locals before the first wait, so the later
  // steps use one consistent set of values and do not need the dialog for them.
  const QString password = currentPassword();
  const std::optional<ChosenKeyFile> keyFile = useKeyFile_ ? keyFile_ : std::nullopt;
  ClipboardService* clipboard = services_.clipboard;
  try {
    auto building = buildShareTransfer(*services_.database, subject_.anchorNodeIds, subject_.mapId);
    ShareTransfer transfer = co_await std::move(building);
    if (!stillOpen()) co_return;
    auto sealing = sealShareFile(std::move(transfer),
                                 {password, keyFile ? std::optional<QByteArray>(keyFile->bytes) : std::nullopt},
                                 services_.derive);
    QByteArray bytes = co_await std::move(sealing);
    // Checked again before subject_ and services_ are read below; if the dialog has gone, the
    // sealed bytes are discarded and no file is written.
    if (!stillOpen()) co_return;
    const QString baseName =
        sanitizeFileName(shareFileBaseTitle(subject_.isBranch(), subject_.mapTitle, subject_.nodeTitle));
    auto saving = services_.fileSave->saveBytesWithDialog(std::move(bytes), QStringLiteral("cvshare"), baseName);
    const std::optional<QString> path = co_await std::move(saving);
    // No path means nothing was saved, which is not treated as an error: the form becomes usable
    // again without a message.
    if (!path) {
      if (stillOpen()) {
        busy_ = false;
        refresh();
      }
      co_return;
    }
    // Done before the check for an open dialog, through the local pointer. The file already
    // exists, and if the dialog has closed, a generated password would otherwise be lost with it.
    clipboard->copySecret(password);
    if (!stillOpen()) co_return;
    busy_ = false;
    // The sealed values are set together with savedPath_, before refresh, so the confirmation page
    // never appears with an empty password.
    sealedPassword_ = password;
    sealedKeyFileName_ = keyFile ? std::optional<QString>(keyFile->name) : std::nullopt;
    savedPath_ = path;
    refresh();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // Logged whether or not the dialog is still there; the message on the form is shown only if it
    // is.
    Log::error(QStringLiteral("[share] sealing the transfer failed"), {}, error, describeError(error).stackTrace);
    if (stillOpen()) {
      busy_ = false;
      setError(kSaveFailed + errorText(error));
    }
  }
}

// Owns the dialog from creation to deletion and finishes when it has closed.
QCoro::Task<> openShareDialog(ShareDialogServices services, QWidget* from, ShareSubject subject) {
  QPointer<ShareDialog> dialog = new ShareDialog(std::move(services), std::move(subject), from);
  auto closing = dialogClosed(dialog);
  // Started before the wait below, so the counts are worked out while the user is already filling
  // in the form.
  fireAndForget(dialog->describeShareScope());
  co_await std::move(closing);
  // The parent may have deleted the dialog during the wait, in which case the pointer is null.
  // deleteLater leaves the deletion to the event loop, after signal handlers still running on the
  // dialog have returned.
  if (dialog) dialog->deleteLater();
}

} // namespace corvane
