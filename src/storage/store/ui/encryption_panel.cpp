/*
 * Builds the security settings page of the open database and runs its four actions. The
 * constructor keeps the controls hidden behind a progress circle and starts refresh(), which reads
 * the stored state from the session and reveals them. Each click goes through act(), which runs
 * one coroutine and, if it fails, shows a sentence and reloads the displayed state. The panel may
 * be destroyed while a coroutine waits, so code after a co_await checks a QPointer first or, as in
 * lockNow(), uses only a local copy.
 */
#include "storage/store/ui/encryption_panel.h"

#include "app/frame/message_bar.h"
#include "app/frame/progress_circle.h"
#include "app/log/app_error.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "storage/store/session/database_session.h"
#include "storage/store/ui/change_passphrase_dialog.h"
#include "storage/store/ui/screen_parts.h"

#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

QCommandLinkButton* entry(const char* name, const QString& title, const QString& line, Glyph glyph) {
  auto* button = new QCommandLinkButton(title, line);
  button->setObjectName(QLatin1String(name));
  button->setIcon(GlyphIcon::icon(glyph, button->palette().color(QPalette::Highlight), 22));
  // Matches the 22 pixels the glyph was drawn at, so the button does not scale it.
  button->setIconSize(QSize(22, 22));
  return button;
}

QLabel* secondaryLine(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  // The indent places the line under the text of the check box above it, not under its box.
  label->setContentsMargins(26, 0, 0, 0);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

} // namespace

EncryptionPanel::EncryptionPanel(DatabaseSession& session, FilePicker* picker, MessageBarHost* messages,
                                 std::function<void()> onLocked, QWidget* parent)
    : QWidget(parent),
      session_(session),
      picker_(picker),
      messages_(messages),
      onLocked_(std::move(onLocked)),
      progress_(new ProgressCircle(36)),
      body_(new QWidget),
      remember_(new QCheckBox(QStringLiteral("Remember on this device"))),
      backupPart_(new QWidget) {
  setObjectName(QStringLiteral("encryption_panel"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(progress_, 0, Qt::AlignCenter);

  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  auto* status = new NoticeBox(Tone::success,
                               QStringLiteral("AES-256 (SQLCipher) with HMAC integrity. Key derived from your passphrase via "
                                              "Argon2id. Settings are also encrypted. Safe to sync to cloud drives."),
                               QStringLiteral("Database encryption is ON"));
  status->setObjectName(QStringLiteral("encryption_status"));
  column->addWidget(status);
  remember_->setObjectName(QStringLiteral("remember_switch"));
  column->addWidget(remember_);
  column->addWidget(secondaryLine(QStringLiteral(
      "Store the key in the OS keychain so the passphrase is not needed on each launch (this device only).")));
  column->addWidget(dividerLine());
  auto* change = entry("change_passphrase", QStringLiteral("Change passphrase / key file"),
                       QStringLiteral("Re-encrypts the database with new credentials."), Glyph::key);
  auto* lock = entry("lock_now", QStringLiteral("Lock now"),
                     QStringLiteral("Clear the key from memory and require the passphrase again."), Glyph::lock);
  column->addWidget(change);
  column->addWidget(lock);

  auto* backupColumn = new QVBoxLayout(backupPart_);
  backupColumn->setContentsMargins(0, 0, 0, 0);
  backupColumn->setSpacing(8);
  backupColumn->addWidget(dividerLine());
  auto* warning = new NoticeBox(Tone::warning,
                                QStringLiteral("A copy of your pre-encryption database (corvane.db.plain.bak) was kept during "
                                               "migration. Once you have confirmed everything works, delete it — it is NOT "
                                               "encrypted."),
                                QStringLiteral("Plaintext backup present"));
  warning->setObjectName(QStringLiteral("plaintext_backup_box"));
  backupColumn->addWidget(warning);
  auto* deleteBackup = new QPushButton(GlyphIcon::icon(Glyph::error, toneColor(Tone::error, palette())),
                                       QStringLiteral("Delete plaintext backup"));
  deleteBackup->setObjectName(QStringLiteral("delete_plaintext_backup"));
  deleteBackup->setMinimumHeight(32);
  backupColumn->addWidget(deleteBackup, 0, Qt::AlignRight);
  column->addWidget(backupPart_);
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(body_);
  outer->addWidget(scroll, 1);
  // Hidden until the first refresh has read the real state; otherwise an unchecked box and a
  // backup warning would show before anything is known.
  scroll->hide();

  // Uses clicked, which only the user's action emits. refresh() calls setChecked(), which emits
  // toggled but not clicked, so showing the stored state does not write it back.
  connect(remember_, &QCheckBox::clicked, this, [this](bool on) {
    act([this, on] { return setRemember(on); }, QStringLiteral("Could not change the remembered key: "));
  });
  connect(change, &QPushButton::clicked, this, [this] {
    act([this] { return changePassphrase(); }, QStringLiteral("Could not change the passphrase: "));
  });
  connect(lock, &QPushButton::clicked, this, [this] {
    act([this] { return lockNow(); }, QStringLiteral("Could not lock the database: "));
  });
  connect(deleteBackup, &QPushButton::clicked, this, [this] {
    // The explicit this-> is needed because the local button pointer of the same name hides the
    // method here.
    act([this] { return this->deleteBackup(); }, QStringLiteral("Could not delete the plaintext backup: "));
  });
  // Connected before refresh() starts: a QCoro task runs at once up to its first real wait, so the
  // signal could otherwise be emitted with no listener and the controls would stay hidden.
  connect(this, &EncryptionPanel::refreshed, scroll, &QWidget::show);
  fireAndForget(refresh());
}

// Waits for the key cache, then reads the backup's presence and updates all widgets without
// another wait, so they change together. The constructor calls it, as do the actions that leave
// the panel open and act() after a failure.
QCoro::Task<> EncryptionPanel::refresh() {
  QPointer<EncryptionPanel> self(this);
  QCoro::Task<bool> asking = session_.keyCache().hasCachedMasterKey();
  const bool remembered = co_await asking;
  if (!self) co_return;
  const bool backupPresent = session_.hasPlaintextBackup();
  remember_->setChecked(remembered);
  backupPart_->setVisible(backupPresent);
  loading_ = false;
  progress_->hide();
  emit refreshed();
}

void EncryptionPanel::tell(const QString& message) {
  // Without a host the message is dropped, so callers need no check of their own.
  if (messages_) showMessageBar(*messages_, message);
}

// The guarded coroutine captures nothing and takes all it needs as parameters, because parameters
// are kept in the coroutine's frame while captures would vanish with the lambda when act()
// returns. Success ends silently here; each action reports its own.
void EncryptionPanel::act(std::function<QCoro::Task<>()> action, QString failurePrefix) {
  auto guarded = [](QPointer<EncryptionPanel> self, std::function<QCoro::Task<>()> action, QString prefix) -> QCoro::Task<> {
    QCoro::Task<ActionFailure> running = failureOf(std::move(action), QStringLiteral("[crypto] security action failed"));
    const ActionFailure outcome = co_await running;
    const std::exception_ptr failure = outcome.error;
    if (!self || !failure) co_return;
    // This errorText takes the exception; the one declared with the screen parts makes a label.
    self->tell(prefix + errorText(failure));
    // Puts the controls back to the stored state: if ticking the box fails and no key was stored,
    // the tick is removed again.
    QCoro::Task<> refreshing = self->refresh();
    co_await refreshing;
  };
  fireAndForget(guarded(QPointer<EncryptionPanel>(this), std::move(action), std::move(failurePrefix)));
}

QCoro::Task<> EncryptionPanel::setRemember(bool on) {
  QPointer<EncryptionPanel> self(this);
  QCoro::Task<> remembering = session_.keyCache().setRememberKey(on);
  co_await remembering;
  if (!self) co_return;
  // The switch shows what the store really holds.
  QCoro::Task<> refreshing = refresh();
  co_await refreshing;
}

// A false result from the dialog ends the action with no refresh and no message. The panel is
// checked again after the refresh, since that wait can outlive it too.
QCoro::Task<> EncryptionPanel::changePassphrase() {
  QPointer<EncryptionPanel> self(this);
  QCoro::Task<bool> changing = changePassphraseInDialog(session_, picker_, this);
  const bool changed = co_await changing;
  if (!self || !changed) co_return;
  QCoro::Task<> refreshing = refresh();
  co_await refreshing;
  if (self) tell(QStringLiteral("Passphrase changed."));
}

QCoro::Task<> EncryptionPanel::lockNow() {
  // The host may go with the panel once the root view has left the unlocked state.
  const std::function<void()> onLocked = onLocked_;
  QCoro::Task<> locking = session_.lock();
  co_await locking;
  // Runs only if locking succeeded; an exception from the await goes to act() instead. Reading the
  // member here rather than the copy could touch a destroyed panel.
  if (onLocked) onLocked();
}

QCoro::Task<> EncryptionPanel::deleteBackup() {
  QPointer<EncryptionPanel> self(this);
  // If this throws, the coroutine's task carries the exception to act(), and the success message
  // is not reached. Otherwise the refresh hides the backup section once the session reports no
  // backup.
  session_.deletePlaintextBackup();
  QCoro::Task<> refreshing = refresh();
  co_await refreshing;
  if (self) tell(QStringLiteral("Plaintext backup deleted."));
}

} // namespace corvane
