/*
 * Builds and drives one form in two modes, fixed at construction: putting a passphrase on the
 * database, or unlocking it. The obscure toggle and the key-file form change members and then call
 * refresh(), which pushes those members back into the widgets. submit() starts the coroutine
 * run(), which validates the input, awaits the session and then either shows an error or leaves
 * the screen as it stands. Notices take a separate path, from the session's state to showNotice(),
 * so they can appear without a submission.
 */
#include "storage/store/ui/unlock_screen.h"

#include "app/frame/progress_circle.h"
#include "app/log/app_error.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "storage/store/session/database_session.h"
#include "storage/store/session/passphrase_strength.h"
#include "storage/store/ui/data_directory_actions.h"
#include "storage/store/ui/passphrase_obscuring.h"
#include "storage/store/ui/screen_parts.h"

#include <QPointer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// One status covers both factors, so with a key file in use the text names both: "Wrong passphrase
// or key file. Try again."
QString wrongCredentialsMessage(bool withKeyFile) {
  return QStringLiteral("Wrong passphrase") + (withKeyFile ? QStringLiteral(" or key file") : QString()) +
         QStringLiteral(". Try again.");
}

QString lossWarning(bool withKeyFile) {
  return QStringLiteral("If you lose this passphrase") + (withKeyFile ? QStringLiteral(" or key file") : QString()) +
         QStringLiteral(", your data cannot be recovered. There is no backdoor.");
}

// Each bound belongs to the band above it: 0.5 is already orange and 0.8 already green.
QColor strengthColor(double strength) {
  if (strength < 0.5) return QColor(0xF4, 0x43, 0x36);
  if (strength < 0.8) return QColor(0xFF, 0x98, 0x00);
  return QColor(0x4C, 0xAF, 0x50);
}

// The buddy has to exist before its label, so buildForm() creates the field first although the
// label stands above it in the column.
QLabel* fieldLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  QFont font = label->font();
  font.setWeight(QFont::Medium);
  label->setFont(font);
  return label;
}

QLineEdit* passphraseField(const QString& objectName) {
  auto* field = new QLineEdit;
  field->setObjectName(objectName);
  field->setEchoMode(QLineEdit::Password);
  field->setMinimumHeight(36);
  return field;
}

} // namespace

UnlockScreen::UnlockScreen(DatabaseSession& session, FilePicker* picker, bool setupMode, bool usesKeyFile, QWidget* parent)
    : QWidget(parent), session_(session), setupMode_(setupMode), usesKeyFile_(usesKeyFile), useKeyFile_(usesKeyFile) {
  setObjectName(setupMode ? QStringLiteral("protect_screen") : QStringLiteral("unlock_screen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The form must be built before the calls below: showNotice() and refresh() dereference widgets
  // that buildForm() creates.
  layout->addWidget(centredColumn(buildForm(picker), 420));
  connect(&session_, &DatabaseSession::stateChanged, this, &UnlockScreen::showNotice);
  // The signal reports only later changes, so the state the session already has is shown once by
  // hand.
  showNotice(session_.state());
  refresh();
  // Giving focus to the screen as a whole puts the cursor in the passphrase field.
  setFocusProxy(passphrase_);
}

// Adds the widgets from top to bottom and keeps pointers to those that are updated later. In
// unlock mode strength_, confirmation_ and keyFileWarning_ stay null, so code that uses them must
// test the pointer or setupMode_ first.
QWidget* UnlockScreen::buildForm(FilePicker* picker) {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  column->addWidget(new GlyphIcon(Glyph::lock, palette().color(QPalette::Highlight), 52), 0, Qt::AlignHCenter);
  column->addSpacing(4);
  column->addWidget(screenTitle(setupMode_ ? QStringLiteral("Protect your data") : QStringLiteral("Unlock your data")));
  auto* subtitle = bodyText(setupMode_ ? QStringLiteral("Set a passphrase to encrypt your mind maps and chats. The database "
                                                        "becomes unreadable without it — safe to store on cloud drives.")
                                       : QStringLiteral("Enter your passphrase to open the encrypted database."));
  subtitle->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(subtitle);
  column->addSpacing(8);

  notice_ = new NoticeBox(Tone::info, QString());
  notice_->setObjectName(QStringLiteral("unlock_notice"));
  column->addWidget(notice_);

  passphrase_ = passphraseField(QStringLiteral("passphrase"));
  // Created without an icon: refresh() hands the action to setPassphrasesObscured() together with
  // the fields and the current flag.
  obscureToggle_ = passphrase_->addAction(QIcon(), QLineEdit::TrailingPosition);
  obscureToggle_->setObjectName(QStringLiteral("obscure_toggle"));
  connect(obscureToggle_, &QAction::triggered, this, [this] {
    obscured_ = !obscured_;
    refresh();
  });
  column->addWidget(fieldLabel(QStringLiteral("Passphrase"), passphrase_));
  column->addWidget(passphrase_);
  // Keeps the strength bar in step with every edit, including a paste or a clear.
  connect(passphrase_, &QLineEdit::textChanged, this, [this] { refresh(); });
  connect(passphrase_, &QLineEdit::returnPressed, this, &UnlockScreen::submit);

  if (setupMode_) {
    strength_ = new QProgressBar;
    strength_->setObjectName(QStringLiteral("passphrase_strength"));
    strength_->setRange(0, 1000);
    strength_->setTextVisible(false);
    strength_->setFixedHeight(6);
    column->addWidget(strength_);
    confirmation_ = passphraseField(QStringLiteral("confirm_passphrase"));
    // Edits here are not watched: a mismatch is reported only when run() compares the two fields
    // on submission.
    connect(confirmation_, &QLineEdit::returnPressed, this, &UnlockScreen::submit);
    column->addSpacing(2);
    column->addWidget(fieldLabel(QStringLiteral("Confirm passphrase"), confirmation_));
    column->addWidget(confirmation_);
  }
  column->addSpacing(4);

  // The callbacks store the choice in this screen's members, and refresh() passes it back through
  // setState(), so the members are what run() relies on.
  keyFileForm_ = new PassphraseForm(picker, QStringLiteral("Use a key file (second factor)"), usesKeyFile_,
                                    {[this](bool on) {
                                       useKeyFile_ = on;
                                       refresh();
                                     },
                                     [this](ChosenKeyFile file) {
                                       // Clears a message such as "Select your key file.", which
                                       // the choice has just answered.
                                       setError(QString());
                                       keyFile_ = std::move(file);
                                       refresh();
                                     },
                                     [this](QString message) { setError(message); }});
  column->addWidget(keyFileForm_);

  auto* remember = new QCheckBox(QStringLiteral("Remember on this device"));
  remember->setObjectName(QStringLiteral("remember"));
  connect(remember, &QCheckBox::toggled, this, [this](bool on) { remember_ = on; });
  column->addWidget(remember);
  auto* rememberLine = new QLabel(QStringLiteral("Skip the passphrase next time on this device only. Stored in the OS keychain."));
  rememberLine->setWordWrap(true);
  rememberLine->setContentsMargins(26, 0, 0, 0);
  rememberLine->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(rememberLine);

  if (setupMode_) {
    auto* warning = new NoticeBox(Tone::warning, lossWarning(useKeyFile_));
    warning->setObjectName(QStringLiteral("loss_warning"));
    // The label is kept because the wording depends on the key-file option, which the user can
    // switch after the form is built.
    keyFileWarning_ = warning->textLabel();
    column->addSpacing(4);
    column->addWidget(warning);
  }

  error_ = errorText();
  column->addWidget(error_);

  // "&&" shows one ampersand: a single one would mark a keyboard shortcut.
  submit_ = new BusyButton(setupMode_ ? QStringLiteral("Encrypt && continue") : QStringLiteral("Unlock"));
  submit_->setObjectName(QStringLiteral("unlock_submit"));
  submit_->setDefault(true);
  submit_->setMinimumHeight(40);
  makePrimary(submit_);
  connect(submit_, &QPushButton::clicked, this, &UnlockScreen::submit);
  column->addSpacing(4);
  column->addWidget(submit_);

  column->addSpacing(12);
  column->addWidget(dividerLine());
  column->addSpacing(6);
  auto* question = bodyText(setupMode_ ? QStringLiteral("Already have a database elsewhere?")
                                       : QStringLiteral("Wrong database, or stored in another location?"));
  question->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(question);
  column->addWidget(new DataDirectoryActions(session_, picker, false));
  return form;
}

// Derives the widgets' look from the members and the typed text alone, so it can be called
// repeatedly and in any state once buildForm() has finished. Code that changes obscured_,
// useKeyFile_, keyFile_ or busy_ must call it for the change to show.
void UnlockScreen::refresh() {
  setPassphrasesObscured({passphrase_, confirmation_}, obscureToggle_, obscured_);
  if (strength_) {
    const double strength = passphraseStrength(passphrase_->text());
    if (strength == 0) {
      // reset() returns the bar to its "no progress yet" state, which differs from a value of 0.
      strength_->reset();
    } else {
      // The bar counts in thousandths to fit its integer range of 0 to 1000: a strength of 0.65
      // becomes 650, drawn in orange.
      strength_->setValue(int(strength * 1000));
    }
    QPalette palette = strength_->palette();
    palette.setColor(QPalette::Highlight, strengthColor(strength));
    strength_->setPalette(palette);
  }
  keyFileForm_->setState(useKeyFile_, keyFile_, busy_);
  if (keyFileWarning_) keyFileWarning_->setText(lossWarning(useKeyFile_));
  submit_->setBusy(busy_);
}

void UnlockScreen::showNotice(const DatabaseOpenState& state) {
  notice_->textLabel()->setText(state.notice.value_or(QString()));
  // A notice that is present but empty hides the box just as a missing one does.
  notice_->setVisible(state.notice.has_value() && !state.notice->isEmpty());
}

void UnlockScreen::setError(const QString& message) { showError(error_, message); }

// Gives nothing both when the option is off and when no file is chosen; run() has already turned
// the second case into an error before it asks.
std::optional<QByteArray> UnlockScreen::keyFileBytes() const {
  // A file chosen earlier is kept while the option is off, but not used.
  if (!useKeyFile_ || !keyFile_) return std::nullopt;
  return keyFile_->bytes;
}

void UnlockScreen::submit() {
  // The button, the Return key in either field and outside callers all arrive here. A QCoro task
  // runs at once up to its first suspension, so busy_ is already set when a valid submission
  // returns from here, and a second one is ignored.
  if (busy_) return;
  fireAndForget(run());
}

// Validation returns early before busy_ is set, so a rejected form stays usable. The passphrase
// and key-file bytes are locals of the coroutine and thus outlive the wait, whatever happens to
// the widgets.
QCoro::Task<> UnlockScreen::run() {
  setError(QString());
  // Compared and hashed exactly as typed: white space is part of a passphrase.
  const QString passphrase = passphrase_->text();
  if (passphrase.isEmpty()) co_return setError(QStringLiteral("Enter a passphrase."));
  if (useKeyFile_ && !keyFile_) co_return setError(QStringLiteral("Select your key file."));
  if (setupMode_) {
    if (confirmation_->text() != passphrase) co_return setError(QStringLiteral("Passphrases do not match."));
    // Checked in set-up mode only, so a database whose passphrase scores below the minimum can
    // still be unlocked.
    if (passphraseStrength(passphrase) < kMinimumPassphraseStrength)
      co_return setError(QStringLiteral(
          "Passphrase is too weak. Use a longer mix of letters, numbers and symbols (or add a key file)."));
  }
  // The screen may be destroyed during the wait below. This pointer then turns null, so no member
  // may be touched after a co_await until it has been tested.
  QPointer<UnlockScreen> self(this);
  busy_ = true;
  refresh();
  const std::optional<QByteArray> keyFile = keyFileBytes();
  // Remembered now so that a later error speaks of what was submitted, not of the option's state
  // after the wait.
  const bool withKeyFile = useKeyFile_;
  std::optional<UnlockStatus> status;
  std::exception_ptr failure;
  try {
    if (setupMode_) {
      QCoro::Task<> protecting = session_.protectWithPassphrase(passphrase, keyFile, remember_);
      co_await protecting;
      // Protecting yields no status of its own: finishing without an exception counts as success.
      status = UnlockStatus::success;
    } else {
      QCoro::Task<UnlockStatus> unlocking = session_.unlockWithPassphrase(passphrase, keyFile, remember_);
      status = co_await unlocking;
    }
  } catch (...) {
    // Held rather than shown here, because the screen may be gone; logging needs no member.
    failure = std::current_exception();
    Log::error(QStringLiteral("[unlock] unlocking failed"), {}, failure);
  }
  // On success the root view has replaced this screen by now, or is about to.
  if (!self || status == UnlockStatus::success) co_return;
  busy_ = false;
  refresh();
  if (failure) {
    setError(QStringLiteral("Could not unlock: ") + errorText(failure));
  } else if (status == UnlockStatus::wrongCredentials) {
    setError(wrongCredentialsMessage(withKeyFile));
  } else if (status == UnlockStatus::notInitialized && !session_.state().notice) {
    // A damaged header comes with the session's notice, which this screen shows instead.
    setError(QStringLiteral("The credentials file (crypto_header.json) is missing from the data directory. Retry, or "
                            "choose the data directory that holds it."));
  }
  // dbError: the session has published a notice, which this screen shows.
}

} // namespace corvane
