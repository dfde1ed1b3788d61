/*
 * Runs an update check as a coroutine and turns its result into dialogs on the screen that started
 * it. An exception, a busy checker or the lack of a newer version ends the flow early, with a
 * message only for a manual check. An available update leads to the offer and then the download on
 * a direct-download copy with an installer, and to the information dialog otherwise. The screen
 * can vanish during an await, so dialogs are held in QPointer and visibility is tested again
 * before the next one opens.
 */
#include "app/updates/ui/update_flow.h"

#include "app/frame/message_bar.h"
#include "app/log/fire_and_forget.h"
#include "app/updates/ui/update_dialogs.h"

#include <QCoroSignal>

namespace corvane {

namespace {

void tell(const UpdateFlowContext& context, const QString& message) {
  if (context.screenShown() && context.messages) showMessageBar(*context.messages, message);
}

// Shows a dialog without a nested event loop and resumes when it closes. The dialog belongs to
// the screen (which may take it along when it goes); otherwise it is deleted afterwards.
QCoro::Task<> shown(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  co_await qCoro(dialog, &QDialog::finished);
}

} // namespace

QCoro::Task<> checkForUpdates(UpdateFlowContext context, bool manual) {
  UpdateCheckResult result;
  try {
    result = co_await context.checker->checkGuarded(manual);
  } catch (...) {
    if (manual) tell(context, QStringLiteral("Unable to check updates right now."));
    co_return;
  }
  if (result.alreadyRunning) {
    if (manual) tell(context, QStringLiteral("An update check is already running."));
    co_return;
  }
  if (!result.available) {
    if (manual) tell(context, QStringLiteral("You already have the latest version."));
    co_return;
  }
  if (!context.screenShown()) co_return;

  const InstallChannel channel = context.checker->channel();
  if (channel.isDirectDownload() && !result.lacksInstaller()) {
    QPointer<UpdateDialog> offer = new UpdateDialog(*context.checker, result, *context.links, context.screen);
    co_await shown(offer);
    // The pointer is null if the screen took the dialog along. Only an explicit true installs;
    // false and no answer both end the flow.
    const bool install = offer && offer->answer() == true;
    if (offer) offer->deleteLater();
    if (!install || !context.screenShown()) co_return;
    QPointer<UpdateDownloadDialog> download = new UpdateDownloadDialog(*context.checker, result, *context.launcher, context.screen);
    download->open();
    const UpdateDownloadOutcome outcome = co_await download->run();
    if (download) download->deleteLater();
    if (!outcome.message.isEmpty()) tell(context, outcome.message);
    co_return;
  }
  QPointer<UpdateInfoDialog> info =
      new UpdateInfoDialog(*context.checker, result, channel, *context.links, context.messages, context.screen);
  co_await shown(info);
  if (info) info->deleteLater();
}

QCoro::Task<> runAutomaticUpdateCheck(UpdateFlowContext context) {
  if (!context.screenShown()) co_return;
  if (!co_await context.checker->autoCheckEnabled()) co_return;
  // Detached, so awaiting this function does not wait for the check or its dialogs to finish.
  fireAndForget(checkForUpdates(context, false));
}

} // namespace corvane
