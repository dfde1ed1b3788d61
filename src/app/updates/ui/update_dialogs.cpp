/*
 * Shows the update dialogs: one offers to install, one informs when there is no installer to run,
 * and one follows a download. Each builds its content in a lambda for the AppDialog constructor,
 * then finds its widgets by object name to connect them, so the names in both places must match.
 * The download dialog's run() drives downloadInstaller(), sharing a cancel token with it and
 * receiving its progress.
 */
#include "app/updates/ui/update_dialogs.h"

#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"
#include "app/log/fire_and_forget.h"
#include "platform/url_launcher.h"
#include "view/ui/markdown_math_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The object name is also the key by which a dialog finds the label again after construction.
QLabel* namedLabel(const QString& text, const char* name) {
  auto* label = plainLabel(text);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  return label;
}

QWidget* notesView(const QString& markdown, int maxHeight, UrlLauncher& links) {
  auto* view = new MarkdownMathView(links);
  view->setObjectName(QStringLiteral("update_notes"));
  view->setMarkdown(markdown);
  view->setMaximumHeight(maxHeight);
  return view;
}

// Shows "-" when the result carries no current version.
QString currentVersionLine(const UpdateCheckResult& result) {
  return QStringLiteral("Current version: ") + result.currentVersion.value_or(QStringLiteral("-"));
}

// The 560-wide body of both update dialogs, opening with the running version.
QWidget* versionBody(const UpdateCheckResult& result, QVBoxLayout*& column) {
  auto* body = new QWidget;
  body->setFixedWidth(560);
  column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(namedLabel(currentVersionLine(result), "update_current_version"));
  return body;
}

// A filled button is the dialog's default, the one that Enter presses.
QPushButton* button(const QString& text, const char* name, bool filled = false) {
  auto* b = new QPushButton(text);
  b->setObjectName(QLatin1String(name));
  b->setDefault(filled);
  return b;
}

} // namespace

QString updateDialogTitle(const UpdateCheckResult& result) {
  return result.latestVersion ? QStringLiteral("Update available: ") + *result.latestVersion
                              : QStringLiteral("Update available");
}

// Shows a command the user can select with the mouse or copy with the button. The box does not run
// it.
UpdateCommandBox::UpdateCommandBox(const QString& command, MessageBarHost* messages, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("update_command_box"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::AlternateBase);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 8, 8);
  auto* text = namedLabel(command, "update_command");
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(text, 1);
  auto* copy = new QToolButton;
  copy->setObjectName(QStringLiteral("update_copy_command"));
  copy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  copy->setToolTip(QStringLiteral("Copy command"));
  copy->setAutoRaise(true);
  // Guarded, because the message bar host may be destroyed before this box; the command is then
  // still copied, just without a message.
  QPointer<MessageBarHost> host(messages);
  connect(copy, &QToolButton::clicked, this, [command, host] {
    QApplication::clipboard()->setText(command);
    if (host) showMessageBar(*host, QStringLiteral("Command copied."));
  });
  row->addWidget(copy);
}

// The base class needs its options before this object's own members exist, so the content comes
// from a lambda that is called at once and uses only the constructor's arguments. The three
// buttons all close through accept(), so the dialog's result code does not tell them apart: the
// choice is in answer_.
UpdateDialog::UpdateDialog(UpdateChecker& checker, const UpdateCheckResult& result, UrlLauncher& links, QWidget* parent)
    : AppDialog(
          [&] {
            QVBoxLayout* column = nullptr;
            QWidget* body = versionBody(result, column);
            const QString notes = result.notesMarkdown.value_or(QString());
            // Notes of nothing but white space count as missing, so the user gets a plain sentence
            // instead of an empty view.
            if (notes.trimmed().isEmpty()) {
              column->addWidget(namedLabel(QStringLiteral("A newer version is available."), "update_no_notes"));
            } else {
              column->addWidget(notesView(notes, 320, links));
            }
            Options options;
            options.title = updateDialogTitle(result);
            options.content = body;
            options.actions = {button(QStringLiteral("Skip this version"), "update_skip"),
                               button(QStringLiteral("Later"), "update_later"),
                               button(QStringLiteral("Install now"), "update_install", true)};
            return options;
          }(),
          parent) {
  auto* skip = findChild<QPushButton*>(QStringLiteral("update_skip"));
  // The version is copied because the button can be clicked long after `result` is gone; `checker`
  // is held by reference and must outlive the dialog.
  connect(skip, &QPushButton::clicked, this, [this, &checker, latest = result.latestVersion] {
    // Started without waiting, so the dialog closes at once while the skip is still being stored.
    if (latest) fireAndForget(checker.skipVersion(*latest));
    answer_ = false;
    accept();
  });
  // Unlike skipping, this tells the checker nothing.
  connect(findChild<QPushButton*>(QStringLiteral("update_later")), &QPushButton::clicked, this, [this] {
    answer_ = false;
    accept();
  });
  // Only records the answer; the download itself is not started here.
  connect(findChild<QPushButton*>(QStringLiteral("update_install")), &QPushButton::clicked, this, [this] {
    answer_ = true;
    accept();
  });
}

// Explains why this release cannot be installed from here: either a direct download without an
// installer for the platform, or a copy whose channel manages its updates. The second button
// depends on the same facts, so just one of "update_open_downloads" and "update_ok" exists.
UpdateInfoDialog::UpdateInfoDialog(UpdateChecker& checker, const UpdateCheckResult& result, const InstallChannel& channel,
                                   UrlLauncher& links, MessageBarHost* messages, QWidget* parent)
    : AppDialog(
          [&] {
            QVBoxLayout* column = nullptr;
            QWidget* body = versionBody(result, column);
            column->addWidget(namedLabel(
                channel.isDirectDownload()
                    ? QStringLiteral("No installer for this platform is available in this release yet.")
                    : QStringLiteral("This copy was installed from ") + channel.displayName() +
                          QStringLiteral(", which manages its updates."),
                "update_channel_text"));
            // The command box appears only for a channel that has an update command.
            if (channel.updateCommand()) column->addWidget(new UpdateCommandBox(*channel.updateCommand(), messages));
            const QString notes = result.notesMarkdown.value_or(QString());
            if (!notes.trimmed().isEmpty()) column->addWidget(notesView(notes, 280, links));
            // The downloads page is offered only to direct downloads with a known address;
            // everyone else gets a plain OK.
            const bool downloads = channel.isDirectDownload() && result.feedBaseUrl.has_value();
            Options options;
            options.title = updateDialogTitle(result);
            options.content = body;
            options.actions = {button(QStringLiteral("Skip this version"), "update_skip"),
                               downloads ? button(QStringLiteral("Open downloads page"), "update_open_downloads", true)
                                         : button(QStringLiteral("OK"), "update_ok", true)};
            return options;
          }(),
          parent) {
  connect(findChild<QPushButton*>(QStringLiteral("update_skip")), &QPushButton::clicked, this,
          [this, &checker, latest = result.latestVersion] {
            if (latest) fireAndForget(checker.skipVersion(*latest));
            accept();
          });
  // Null when the OK button was built instead. The button's existence also proves that feedBaseUrl
  // has a value, which makes the dereference in the capture valid.
  if (auto* open = findChild<QPushButton*>(QStringLiteral("update_open_downloads"))) {
    connect(open, &QPushButton::clicked, this, [this, &links, base = *result.feedBaseUrl] {
      links.launch(QUrl(base));
      accept();
    });
  }
  if (auto* ok = findChild<QPushButton*>(QStringLiteral("update_ok"))) connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Takes the result by value and keeps it, since run() needs it after the constructor has returned;
// checker and launcher are references that must outlive the download.
UpdateDownloadDialog::UpdateDownloadDialog(UpdateChecker& checker, UpdateCheckResult result, InstallerLauncher& launcher,
                                           QWidget* parent)
    : AppDialog(
          [] {
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            auto* ring = new QProgressBar;
            ring->setObjectName(QStringLiteral("update_progress"));
            ring->setTextVisible(false);
            column->addWidget(ring);
            column->addWidget(namedLabel(QStringLiteral("Downloading update..."), "update_download_status"));
            Options options;
            options.content = body;
            options.actions = {button(QStringLiteral("Cancel"), "update_cancel")};
            return options;
          }(),
          parent),
      checker_(checker),
      result_(std::move(result)),
      launcher_(launcher) {
  setModal(true);
  status_ = findChild<QLabel*>(QStringLiteral("update_download_status"));
  ring_ = findChild<QProgressBar*>(QStringLiteral("update_progress"));
  cancelButton_ = findChild<QPushButton*>(QStringLiteral("update_cancel"));
  // Starts without a known size; this needs ring_ and status_, so it comes after the lookups.
  setProgress(std::nullopt);
  connect(cancelButton_, &QPushButton::clicked, this, [this] {
    // Set before the text is refreshed, because statusText() reads it. The dialog stays open here:
    // cancelling is only a request, and run() closes the dialog once the download has really
    // ended.
    cancelling_ = true;
    // Prevents a second request while the first is still being carried out.
    cancelButton_->setEnabled(false);
    status_->setText(statusText());
    cancel_->cancel(QStringLiteral("user_cancelled"));
  });
}

void UpdateDownloadDialog::keyPressEvent(QKeyEvent* event) {
  // Escape would close the dialog beside the transfer; only "Cancel" stops it.
  if (event->key() == Qt::Key_Escape) return;
  AppDialog::keyPressEvent(event);
}

// Cancelling wins over progress, so a late progress report cannot replace "Cancelling..." with a
// percentage. A progress of 0.456 is shown as 46%.
QString UpdateDownloadDialog::statusText() const {
  if (cancelling_) return QStringLiteral("Cancelling...");
  if (!progress_) return QStringLiteral("Downloading update...");
  return QStringLiteral("Downloading update... %1%").arg(qRound(*progress_ * 100));
}

void UpdateDownloadDialog::setProgress(std::optional<double> progress) {
  progress_ = progress;
  if (progress) {
    // A thousand steps move the bar more smoothly than whole percent: 0.4567 sets it to 456, while
    // the text says 46%.
    ring_->setRange(0, 1000);
    ring_->setValue(int(*progress * 1000));
  } else {
    ring_->setRange(0, 0);  // spinning until the size is known
  }
  status_->setText(statusText());
}

// Runs the download and closes the dialog when it ends, whether it succeeded, failed or was
// cancelled; the difference is in the returned outcome, which the caller has to report.
QCoro::Task<UpdateDownloadOutcome> UpdateDownloadDialog::run() {
  // The dialog can be destroyed while the download is suspended, so the code that runs later
  // reaches it through this guarded pointer instead of `this`.
  QPointer<UpdateDownloadDialog> self(this);
  // Built before the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
  std::function<void(qint64, qint64)> progress = [self](qint64 received, qint64 total) {
    // A total of zero or less means the size is unknown, and the bar keeps spinning. With 3 of 12
    // million bytes received the progress is 0.25.
    if (self && self->isVisible() && total > 0) self->setProgress(double(received) / double(total));
  };
  auto outcome = co_await downloadInstaller(checker_, result_, cancel_, std::move(progress), launcher_);
  // Skipped when the dialog is gone or already hidden; the outcome is still returned.
  if (self && self->isVisible()) self->accept();
  co_return outcome;
}

} // namespace corvane
