/*
 * Walks the user through moving the data directory as a small state machine whose state is phase_.
 * enter() is the one place that changes phase, and it sets the title, page, buttons and texts to
 * match. migrate() starts run() from the confirm or failed phase; run() awaits the session, stores
 * the result and enters done or failed. moveDatabaseInDialog() opens the dialog and hands the
 * stored result to the caller once it is accepted.
 */
#include "storage/store/ui/database_move_screen.h"

#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "app/log/fire_and_forget.h"
#include "storage/store/session/database_session.h"
#include "storage/store/ui/screen_parts.h"

#include <QCoroSignal>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Stacks the widgets in a column, with the stretch at the end keeping them at the top. Labels are
// changed on the way: they get word wrap and centred lines whatever they had before.
QWidget* page(std::initializer_list<QWidget*> widgets) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  for (QWidget* widget : widgets) {
    // A wrapping label needs the whole width to measure its height; it centres its own lines.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignHCenter);
      column->addWidget(label);
    } else {
      column->addWidget(widget, 0, Qt::AlignHCenter);
    }
  }
  column->addStretch(1);
  return holder;
}

QString titleOf(DatabaseMoveScreen::Phase phase, bool switched) {
  switch (phase) {
    case DatabaseMoveScreen::Phase::confirm: return QStringLiteral("Move Database");
    case DatabaseMoveScreen::Phase::migrating: return QStringLiteral("Migrating Database");
    case DatabaseMoveScreen::Phase::failed: return QStringLiteral("Migration Failed");
    case DatabaseMoveScreen::Phase::done:
      return switched ? QStringLiteral("Database Switched") : QStringLiteral("Migration Complete");
  }
  // Reached just for a value outside the enum, as the switch returns for all four phases.
  return {};
}

} // namespace

// The two null labels are filled in by layOut(), which must run before the pointers are used.
struct DatabaseMoveScreen::Parts {
  QStackedWidget* pages = new QStackedWidget;
  QLabel* failure = nullptr;
  QLabel* doneText = nullptr;
  QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"));
  QPushButton* migrate = new QPushButton(QStringLiteral("Migrate"));
  QPushButton* retry = new QPushButton(QStringLiteral("Retry"));
  QPushButton* close = new QPushButton(QStringLiteral("Close"));
};

DatabaseMoveScreen::Parts DatabaseMoveScreen::layOut(const QString& newDirectory) {
  Parts parts;
  auto* target = plainLabel(newDirectory);
  target->setObjectName(QStringLiteral("move_target"));
  target->setWordWrap(true);
  target->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = target->font();
  bold.setBold(true);
  target->setFont(bold);
  auto* confirm = page({new QLabel(QStringLiteral("Move database to")), target});
  auto* progressText = new QLabel(QStringLiteral("Migrating database..."));
  auto* migrating = page({new ProgressCircle(36), progressText});
  auto* box = new NoticeBox(Tone::error, QString());
  box->setObjectName(QStringLiteral("move_error"));
  parts.failure = box->textLabel();
  // Built by hand because page() would centre the box at its own preferred width; added without an
  // alignment, it fills the column.
  auto* failed = new QWidget;
  auto* failedColumn = new QVBoxLayout(failed);
  failedColumn->setContentsMargins(0, 0, 0, 0);
  failedColumn->addWidget(box);
  failedColumn->addStretch(1);
  parts.doneText = plainLabel();
  parts.doneText->setObjectName(QStringLiteral("move_done_text"));
  parts.doneText->setWordWrap(true);
  parts.doneText->setAlignment(Qt::AlignHCenter);
  auto* done = page({new GlyphIcon(Glyph::check, toneColor(Tone::success, QPalette()), 44), parts.doneText});
  // The order must match the Phase enum, since enter() uses the phase as the page index: confirm
  // is 0, migrating 1, failed 2 and done 3. A new phase needs its page at the same position.
  for (QWidget* each : {confirm, migrating, failed, done}) parts.pages->addWidget(each);
  parts.cancel->setObjectName(QStringLiteral("move_cancel"));
  parts.migrate->setObjectName(QStringLiteral("move_migrate"));
  parts.retry->setObjectName(QStringLiteral("move_retry"));
  parts.close->setObjectName(QStringLiteral("move_close"));
  parts.migrate->setDefault(true);
  makePrimary(parts.migrate);
  return parts;
}

// newDirectory is copied here and not moved: layOut() reads it in the same argument list, and the
// order in which arguments are evaluated is not fixed.
DatabaseMoveScreen::DatabaseMoveScreen(DatabaseSession& session, QString newDirectory, QString currentDirectory, QWidget* parent)
    : DatabaseMoveScreen(session, newDirectory, std::move(currentDirectory), layOut(newDirectory), parent) {}

DatabaseMoveScreen::DatabaseMoveScreen(DatabaseSession& session, QString newDirectory, QString currentDirectory, Parts parts,
                                       QWidget* parent)
    : AppDialog({QStringLiteral("Move Database"), nullptr, parts.pages, {parts.cancel, parts.retry, parts.migrate, parts.close}},
                parent),
      session_(session),
      newDirectory_(std::move(newDirectory)),
      currentDirectory_(std::move(currentDirectory)),
      pages_(parts.pages),
      failure_(parts.failure),
      doneText_(parts.doneText),
      cancel_(parts.cancel),
      migrate_(parts.migrate),
      retry_(parts.retry),
      close_(parts.close) {
  setObjectName(QStringLiteral("database_move_screen"));
  setMinimumWidth(460);
  connect(cancel_, &QPushButton::clicked, this, &DatabaseMoveScreen::reject);
  connect(migrate_, &QPushButton::clicked, this, &DatabaseMoveScreen::migrate);
  connect(retry_, &QPushButton::clicked, this, &DatabaseMoveScreen::migrate);
  connect(close_, &QPushButton::clicked, this, &DatabaseMoveScreen::accept);
  // Hides the buttons of the other phases; until this call all four count as visible.
  enter(Phase::confirm);
}

// Reads result_, so the caller must set or clear it first: entering done before the result is
// stored would report a plain migration even when the session had switched to an existing
// database.
void DatabaseMoveScreen::enter(Phase phase) {
  phase_ = phase;
  const bool switched = result_ && result_->switched;
  setWindowTitle(titleOf(phase, switched));
  // The heading inside the dialog is looked up by object name; when none is found, just the window
  // title changes.
  if (auto* title = findChild<QLabel*>(QStringLiteral("dialog_title"))) title->setText(titleOf(phase, switched));
  pages_->setCurrentIndex(int(phase));
  // No button is shown while migrating, and reject() is blocked then too, so the user waits for
  // the outcome.
  cancel_->setVisible(phase == Phase::confirm || phase == Phase::failed);
  migrate_->setVisible(phase == Phase::confirm);
  retry_->setVisible(phase == Phase::failed);
  close_->setVisible(phase == Phase::done);
  if (phase == Phase::failed) failure_->setText(migrationUserMessage(result_ ? result_->error : std::nullopt));
  if (phase == Phase::done)
    doneText_->setText(switched ? QStringLiteral("Switched to existing database at ") + newDirectory_
                                : QStringLiteral("Migration successful!"));
  // Emitted last, so that listeners find the phase, texts and buttons already up to date.
  emit phaseChanged(phase);
}

void DatabaseMoveScreen::reject() {
  if (phase_ != Phase::migrating) AppDialog::reject();
}

// Serves both Migrate and Retry. In the migrating and done phases a call does nothing, so two
// moves cannot overlap.
void DatabaseMoveScreen::migrate() {
  if (phase_ == Phase::confirm || phase_ == Phase::failed) fireAndForget(run());
}

QCoro::Task<> DatabaseMoveScreen::run() {
  QPointer<DatabaseMoveScreen> self(this);
  // Drops the result of a failed attempt, so a retry does not carry the old error along while it
  // runs.
  result_.reset();
  enter(Phase::migrating);
  QCoro::Task<MigrationResult> moving = session_.moveDataDirectory(newDirectory_, currentDirectory_);
  MigrationResult result = co_await moving;
  if (!self) co_return;
  result_ = std::move(result);
  // An unsuccessful result leads to the failed page, from which Retry comes back here with the
  // same two directories.
  enter(result_->success ? Phase::done : Phase::failed);
}

// A failed move that is then cancelled gives nothing, although the dialog still holds the failed
// result; the caller sees a result after Close on the done page.
QCoro::Task<std::optional<MigrationResult>> moveDatabaseInDialog(DatabaseSession& session, QString newDirectory,
                                                                 QString currentDirectory, QWidget* parent) {
  QPointer<DatabaseMoveScreen> dialog = new DatabaseMoveScreen(session, newDirectory, currentDirectory, parent);
  dialog->open();
  const int outcome = co_await qCoro(dialog.data(), &QDialog::finished);
  std::optional<MigrationResult> result;
  if (dialog) {
    // result() here is the migration result, which hides QDialog's integer of the same name. It is
    // copied out before the dialog is deleted.
    if (outcome == QDialog::Accepted) result = dialog->result();
    dialog->deleteLater();
  }
  co_return result;
}

} // namespace corvane
