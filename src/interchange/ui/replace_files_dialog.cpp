/*
 * Asks whether files that already exist in an export folder may be replaced. The dialog's content
 * is built before the dialog itself, and its two buttons store an answer and close it.
 * askReplaceFiles turns that into an awaitable result, and chooseExportFolder passes it to the
 * folder service as a callback, together with a test of whether the asking screen is still shown.
 */
#include "interchange/ui/replace_files_dialog.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "interchange/ui/export_widgets.h"

#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane {

namespace {

QString questionTitle(qsizetype count) {
  return count == 1 ? QStringLiteral("Replace 1 file?") : QStringLiteral("Replace %1 files?").arg(count);
}

// For a folder "Docs" and two names this gives "Docs already has files of these names. Replacing
// them cannot be undone." The folder is joined on rather than filled in with arg, so a percent
// sign in its name stays as it is.
QString questionText(const QString& folder, qsizetype count) {
  const bool one = count == 1;
  return folder + QStringLiteral(" already has ") + (one ? QStringLiteral("a file of this name") : QStringLiteral("files of these names")) +
         QStringLiteral(". Replacing ") + (one ? QStringLiteral("it") : QStringLiteral("them")) +
         QStringLiteral(" cannot be undone.");
}

// A free function, because the AppDialog base needs its options before any member of
// ReplaceFilesDialog exists.
AppDialog::Options replaceOptions(const QString& folder, const QStringList& names) {
  auto* body = new QWidget;
  body->setMaximumWidth(460);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("backup_replace_icon"));
  icon->setPixmap(body->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* text = plainLine(questionText(folder, names.size()));
  text->setObjectName(QStringLiteral("backup_replace_text"));
  column->addWidget(text);
  for (const QString& name : names) {
    auto* line = plainLine(name);
    QFont font = line->font();
    font.setWeight(QFont::DemiBold);
    line->setFont(font);
    column->addWidget(line);
  }
  AppDialog::Options options;
  options.title = questionTitle(names.size());
  options.content = body;
  // The constructor finds these buttons again by their object names; a name changed here has to
  // change there too, or the button does nothing.
  options.actions = {textButton(QStringLiteral("Choose another folder\u2026"), QStringLiteral("backup_replace_other")),
                     filledButton(QStringLiteral("Replace"), QStringLiteral("backup_replace_confirm"))};
  return options;
}

} // namespace

ReplaceFilesDialog::ReplaceFilesDialog(const QString& folder, const QStringList& names, QWidget* parent)
    : AppDialog(replaceOptions(folder, names), parent) {
  setObjectName(QStringLiteral("backup_replace_dialog"));
  connect(findChild<QPushButton*>(QStringLiteral("backup_replace_other")), &QPushButton::clicked, this, [this] {
    // Both buttons accept the dialog, so only answer_ tells them apart. It is set before accept,
    // since closing is what lets the answer be read. Dismissing the dialog leaves it empty.
    answer_ = ReplaceFilesAnswer::otherFolder;
    accept();
  });
  connect(findChild<QPushButton*>(QStringLiteral("backup_replace_confirm")), &QPushButton::clicked, this, [this] {
    answer_ = ReplaceFilesAnswer::replace;
    accept();
  });
}

QCoro::Task<std::optional<ReplaceFilesAnswer>> askReplaceFiles(QWidget* parent, QString folder, QStringList names) {
  return closedDialogResult<std::optional<ReplaceFilesAnswer>>(
      new ReplaceFilesDialog(folder, names, parent), [](const ReplaceFilesDialog& dialog) { return dialog.answer(); },
      std::nullopt);
}

QCoro::Task<std::optional<QString>> chooseExportFolder(FolderExportService& service, QWidget* screen, QStringList names) {
  // The screen can be destroyed while the user chooses. Both callbacks hold this guarded pointer,
  // so they then report "not shown" and "no answer".
  QPointer<QWidget> asking = screen;
  const auto shown = [asking] { return asking && asking->isVisible(); };
  const auto ask = [asking](QString folder, QStringList existing) -> QCoro::Task<std::optional<ReplaceFilesAnswer>> {
    if (!asking) co_return std::nullopt;
    // A coroutine lambda reaches its captures through the lambda object, which need not outlive a
    // wait. The captured pointer is therefore read only before co_await; afterwards only the local
    // task is used.
    auto asked = askReplaceFiles(asking, std::move(folder), std::move(existing));
    co_return co_await std::move(asked);
  };
  return service.chooseExportFolder(shown, std::move(names), ask);
}

} // namespace corvane
