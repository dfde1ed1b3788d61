#include "app/ui/database_gate.h"

#include "storage/store/session/database_session.h"
#include "storage/store/ui/database_state_screens.h"
#include "storage/store/ui/unlock_screen.h"

#include <QVBoxLayout>

namespace corvane {

namespace {

// Whether `next` needs another screen than the one built for `shown`. A new notice alone does
// not: the unlock screen shows it itself and keeps what the user typed.
bool needsNewScreen(const std::optional<DatabaseOpenState>& shown, const DatabaseOpenState& next) {
  if (!shown || shown->status != next.status) return true;
  if (next.status == EncryptionPhase::needsUnlock) return shown->usesKeyFile != next.usesKeyFile;
  if (next.status == EncryptionPhase::loadError) return *shown != next;
  return false;
}

} // namespace

DatabaseGate::DatabaseGate(DatabaseSession& session, FilePicker* picker, ApplicationFactory makeApplication, QWidget* parent)
    : QWidget(parent), session_(session), picker_(picker), makeApplication_(std::move(makeApplication)) {
  setObjectName(QStringLiteral("database_gate"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(&session_, &DatabaseSession::stateChanged, this, &DatabaseGate::follow);
  follow(session_.state());
}

void DatabaseGate::follow(const DatabaseOpenState& state) {
  if (!needsNewScreen(shown_, state)) {
    shown_ = state;
    return;
  }
  shown_ = state;
  if (screen_) {
    // The old screen may be the one whose action led here, still on the call stack.
    screen_->hide();
    screen_->deleteLater();
  }
  screen_ = screenFor(state);
  layout()->addWidget(screen_);
  screen_->show();
  if (screen_->focusProxy()) screen_->setFocus();
  emit screenChanged(screen_);
}

QWidget* DatabaseGate::screenFor(const DatabaseOpenState& state) {
  switch (state.status) {
    case EncryptionPhase::loading: return new DatabaseOpeningScreen(session_, picker_);
    case EncryptionPhase::needsSetup: return new UnlockScreen(session_, picker_, true, false);
    case EncryptionPhase::needsUnlock: return new UnlockScreen(session_, picker_, false, state.usesKeyFile);
    case EncryptionPhase::orphanedDatabase: return new CredentialsMissingScreen(session_, picker_);
    case EncryptionPhase::unlocked: return makeApplication_();
    case EncryptionPhase::loadError:
      return new DatabaseErrorScreen(session_, picker_, state.errorMessage, state.dataDirectoryPath);
  }
  return new QWidget;
}

} // namespace corvane
