/*
 * Provides the full-window screens for a database that is not open: one for waiting, one for a
 * failed opening and one for missing credentials. All three put their widgets in a centred column
 * and embed DataDirectoryActions, so the user can point the app elsewhere from each of them. The
 * waiting screen holds those actions back until a timer fires. The credentials screen adds a
 * deletion that runs after confirmResetAllData() has returned true.
 */
#include "storage/store/ui/database_state_screens.h"

#include "app/frame/app_dialog.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "app/log/app_error.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "storage/store/session/database_session.h"
#include "storage/store/ui/data_directory_actions.h"
#include "storage/store/ui/screen_parts.h"

#include <QCoroSignal>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Names the screen and gives it an outer layout without margins; the caller adds a single centred
// column to it.
QVBoxLayout* screenLayout(QWidget* screen, const char* name) {
  screen->setObjectName(QLatin1String(name));
  auto* layout = new QVBoxLayout(screen);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

// The layout belongs to the content widget it is created on, so the returned pointer is for adding
// to and must not be deleted.
QVBoxLayout* columnOf(QWidget* content) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  return column;
}

} // namespace

// The timer starts with the screen: with slowAfter at 5000 ms, the user sees just the spinner for
// five seconds, then the text and the buttons as well. If the screen goes away earlier, they never
// appear.
DatabaseOpeningScreen::DatabaseOpeningScreen(DatabaseSession& session, FilePicker* picker,
                                             std::chrono::milliseconds slowAfter, QWidget* parent)
    : QWidget(parent), slowPart_(new QWidget) {
  QVBoxLayout* layout = screenLayout(this, "database_opening_screen");
  auto* content = new QWidget;
  QVBoxLayout* column = columnOf(content);
  column->addWidget(new ProgressCircle(40), 0, Qt::AlignHCenter);
  QVBoxLayout* slowColumn = columnOf(slowPart_);
  // Replaces the zero margins set by columnOf() to leave a gap below the spinner.
  slowColumn->setContentsMargins(0, 12, 0, 0);
  auto* slowText = bodyText(QStringLiteral("Taking longer than expected to open the database."));
  slowText->setObjectName(QStringLiteral("opening_slow_text"));
  slowColumn->addWidget(slowText);
  slowColumn->addWidget(new DataDirectoryActions(session, picker, true));
  // An explicit hide is needed: a child that was never hidden would appear together with its
  // parent.
  slowPart_->hide();
  column->addWidget(slowPart_);
  layout->addWidget(centredColumn(content, 420));
  // Owned by this screen: it stops with it.
  slowTimer_.setSingleShot(true);
  connect(&slowTimer_, &QTimer::timeout, this, [this] {
    slow_ = true;
    slowPart_->show();
  });
  slowTimer_.start(slowAfter);
}

// Both optional texts are handled apart: without a path the path box is left out, without a
// message a general sentence takes its place.
DatabaseErrorScreen::DatabaseErrorScreen(DatabaseSession& session, FilePicker* picker, std::optional<QString> errorMessage,
                                         std::optional<QString> dataDirectoryPath, QWidget* parent)
    : QWidget(parent) {
  QVBoxLayout* layout = screenLayout(this, "database_error_screen");
  auto* content = new QWidget;
  QVBoxLayout* column = columnOf(content);
  column->addWidget(new GlyphIcon(Glyph::error, toneColor(Tone::error, palette()), 52), 0, Qt::AlignHCenter);
  column->addWidget(screenTitle(QStringLiteral("Couldn't open the database")));
  if (dataDirectoryPath) {
    auto* path = plainLabel(*dataDirectoryPath);
    path->setObjectName(QStringLiteral("error_data_directory"));
    // Selectable, as is the message below, so that the user can copy the text.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setWordWrap(true);
    path->setFrameShape(QFrame::StyledPanel);
    path->setMargin(10);
    path->setAlignment(Qt::AlignCenter);
    QFont mono = path->font();
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    // The hint lets Qt choose another fixed-width font where the named family is not installed.
    mono.setStyleHint(QFont::Monospace);
    path->setFont(mono);
    column->addWidget(path);
  }
  // The general sentence stands in for an absent message, not for an empty one, which would be
  // shown as it is.
  auto* message = bodyText(errorMessage.value_or(QStringLiteral("The database could not be opened.")));
  message->setObjectName(QStringLiteral("error_message"));
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(message);
  column->addSpacing(8);
  column->addWidget(new DataDirectoryActions(session, picker, true));
  layout->addWidget(centredColumn(content, 460));
}

// Lays out the ways forward from mild to drastic: the explanation, how to recover, another
// directory, and below the divider the deletion. The actions come without Retry here.
CredentialsMissingScreen::CredentialsMissingScreen(DatabaseSession& session, FilePicker* picker, QWidget* parent)
    : QWidget(parent), session_(session), reset_(new BusyButton(QStringLiteral("Delete database and start fresh"))),
      error_(errorText()) {
  QVBoxLayout* layout = screenLayout(this, "credentials_missing_screen");
  auto* content = new QWidget;
  QVBoxLayout* column = columnOf(content);
  const QColor errorColor = toneColor(Tone::error, palette());
  column->addWidget(new GlyphIcon(Glyph::lockReset, errorColor, 52), 0, Qt::AlignHCenter);
  column->addWidget(screenTitle(QStringLiteral("Database credentials missing")));
  column->addWidget(bodyText(QStringLiteral(
      "An encrypted database was found, but the credentials file (crypto_header.json) needed to open it is missing. "
      "Without it the data cannot be decrypted.")));
  column->addWidget(new NoticeBox(
      Tone::info, QStringLiteral("To recover: restore crypto_header.json next to the database, or point the app at the "
                                 "data directory that still has it, then restart.\n\nIf you don't need this data, you "
                                 "can delete it and set up a fresh database below.")));
  // Pointing at the directory that still holds the header is a way to recover without a restart.
  column->addWidget(new DataDirectoryActions(session, picker, false));
  column->addSpacing(4);
  column->addWidget(dividerLine());
  column->addSpacing(4);
  reset_->setObjectName(QStringLiteral("reset_all_data"));
  reset_->setIcon(GlyphIcon::icon(Glyph::error, errorColor));
  reset_->setMinimumHeight(40);
  // Works on a copy of the button's palette, so the text turns to the error colour while its other
  // colours stay.
  QPalette buttonPalette = reset_->palette();
  buttonPalette.setColor(QPalette::ButtonText, errorColor);
  reset_->setPalette(buttonPalette);
  connect(reset_, &QPushButton::clicked, this, [this] {
    if (!busy_) fireAndForget(deleteAndStartFresh());
  });
  column->addWidget(reset_);
  error_->setAlignment(Qt::AlignHCenter);
  column->addWidget(error_);
  layout->addWidget(centredColumn(content, 420));
}

// Asks first, then deletes through the session. busy_ is set after the confirmation, so a
// cancelled question leaves nothing to undo.
QCoro::Task<> CredentialsMissingScreen::deleteAndStartFresh() {
  QPointer<CredentialsMissingScreen> self(this);
  QCoro::Task<bool> confirming = confirmResetAllData(this);
  const bool confirmed = co_await confirming;
  // The screen may have been replaced while the question was open, so self is tested before any
  // member is used.
  if (!self || !confirmed) co_return;
  busy_ = true;
  reset_->setBusy(true);
  showError(error_, QString());
  QCoro::Task<ActionFailure> resetting =
      failureOf([this] { return session_.resetAllData(); }, QStringLiteral("[db] deleting the database failed"));
  const ActionFailure outcome = co_await resetting;
  const std::exception_ptr failure = outcome.error;
  // After a success the button stays busy, so the deletion cannot be started again from this
  // screen. A failure unlocks it for another try and shows the reason.
  if (!self || !failure) co_return;
  busy_ = false;
  reset_->setBusy(false);
  showError(error_, QStringLiteral("Could not delete the database: ") + errorText(failure));
}

// Resolves to true for the confirm button; Cancel and Escape give false. The dialog is opened
// without a nested event loop, so the caller is suspended and must check that it still exists when
// it resumes.
QCoro::Task<bool> confirmResetAllData(QWidget* parent) {
  auto* text = new QLabel(QStringLiteral(
      "This permanently deletes the encrypted database in your data directory and starts over with a new passphrase. "
      "The existing data cannot be recovered without its original credentials. This cannot be undone."));
  text->setWordWrap(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("reset_cancel"));
  auto* confirm = new QPushButton(QStringLiteral("Delete and start fresh"));
  confirm->setObjectName(QStringLiteral("reset_confirm"));
  QPointer<AppDialog> dialog = new AppDialog({QStringLiteral("Delete the database?"), nullptr, text, {cancel, confirm}}, parent);
  dialog->setObjectName(QStringLiteral("reset_all_data_dialog"));
  dialog->setMinimumWidth(440);
  makeDestructive(confirm);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  // The dialog has no other owner than its parent, so it is deleted here after use unless the
  // parent has already taken it along.
  if (dialog) dialog->deleteLater();
  co_return result == QDialog::Accepted;
}

} // namespace corvane
