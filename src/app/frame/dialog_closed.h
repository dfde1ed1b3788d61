#pragma once

#include <QCoroTask>
#include <QPointer>

class QDialog;

namespace corvane {

// Shows `dialog` without a nested event loop and resumes when it closes.
QCoro::Task<> dialogClosed(QDialog* dialog);

// Shows `shown`, waits until it closes and hands back what `read` takes from it, then deletes it;
// `gone` when the dialog was destroyed meanwhile (its parent went, say).
template <class Result, class Dialog, class Read>
QCoro::Task<Result> closedDialogResult(Dialog* shown, Read read, Result gone) {
  QPointer<Dialog> dialog = shown;
  co_await dialogClosed(shown);
  if (!dialog) co_return gone;
  Result result = read(*dialog);
  dialog->deleteLater();
  co_return result;
}

} // namespace corvane
