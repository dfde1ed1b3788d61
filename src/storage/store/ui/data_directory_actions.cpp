/*
 * Offers buttons to reopen the database, pick another data directory or go back to the default
 * one, with a spinner and an error line below them. Each click goes through run(), which allows
 * one action at a time, disables the buttons meanwhile and shows a failure under the text of that
 * action. The session does the actual work; this widget keeps just the busy state.
 */
#include "storage/store/ui/data_directory_actions.h"

#include "app/frame/progress_circle.h"
#include "app/log/app_error.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "platform/file_picker.h"
#include "storage/store/session/database_session.h"
#include "storage/store/ui/screen_parts.h"

#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane {

DataDirectoryActions::DataDirectoryActions(DatabaseSession& session, FilePicker* picker, bool showRetry, QWidget* parent)
    : QWidget(parent), session_(session), picker_(picker), progress_(new ProgressCircle(24)), error_(errorText("data_dir_error")) {
  setObjectName(QStringLiteral("data_directory_actions"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const QColor iconColor = palette().color(QPalette::ButtonText);
  if (showRetry) {
    auto* retry = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("data_dir_retry"));
    connect(retry, &QPushButton::clicked, this, [this] {
      // Passes a function and not a started task: a QCoro task begins running when it is created,
      // and run() must be able to refuse before any work starts.
      fireAndForget(run([this] { return session_.reopen(); }, QStringLiteral("Could not open the database again: ")));
    });
    buttons_ << retry;
  }
  auto* choose = new QPushButton(GlyphIcon::icon(Glyph::folder, iconColor), QStringLiteral("Choose a different data directory…"));
  choose->setObjectName(QStringLiteral("data_dir_choose"));
  connect(choose, &QPushButton::clicked, this, [this] {
    fireAndForget(run([this] { return chooseFolder(); }, QStringLiteral("Could not switch the data directory: ")));
  });
  buttons_ << choose;
  auto* reset = new QPushButton(QStringLiteral("Reset to default location"));
  reset->setObjectName(QStringLiteral("data_dir_reset"));
  reset->setFlat(true);
  reset->setForegroundRole(QPalette::Link);
  connect(reset, &QPushButton::clicked, this, [this] {
    // No directory means the default location.
    fireAndForget(run([this] { return session_.switchDataDirectory(std::nullopt); },
                      QStringLiteral("Could not switch to the default location: ")));
  });
  buttons_ << reset;
  for (auto* button : buttons_) {
    button->setMinimumHeight(36);
    column->addWidget(button);
  }
  column->addWidget(progress_, 0, Qt::AlignHCenter);
  progress_->hide();
  error_->setAlignment(Qt::AlignHCenter);
  column->addWidget(error_);
}

void DataDirectoryActions::setBusy(bool busy) {
  busy_ = busy;
  for (auto* button : buttons_) button->setEnabled(!busy);
  progress_->setVisible(busy);
}

QCoro::Task<> DataDirectoryActions::chooseFolder() {
  if (!picker_) co_return;
  QCoro::Task<std::optional<QString>> choosing = picker_->folder(QStringLiteral("Choose a data directory"), session_.dataDirectory());
  const std::optional<QString> folder = co_await choosing;
  // Cancelling the picker ends the action normally, so run() enables the buttons again and shows
  // no error.
  if (!folder) co_return;
  QCoro::Task<> switching = session_.switchDataDirectory(*folder);
  co_await switching;
}

// Both parameters are taken by value so that they live in the coroutine's frame; references to the
// click handler's temporaries would dangle after the first suspension.
QCoro::Task<> DataDirectoryActions::run(std::function<QCoro::Task<>()> action, QString failurePrefix) {
  if (busy_) co_return;
  QPointer<DataDirectoryActions> self(this);
  setBusy(true);
  showError(error_, QString());
  QCoro::Task<ActionFailure> running = failureOf(std::move(action), QStringLiteral("[db] data-directory action failed"));
  const ActionFailure outcome = co_await running;
  const std::exception_ptr failure = outcome.error;
  // A successful switch can replace the screen that holds this widget, so nothing of it may be
  // touched before this check.
  if (!self) co_return;
  setBusy(false);
  if (failure) showError(error_, failurePrefix + errorText(failure));
}

} // namespace corvane
