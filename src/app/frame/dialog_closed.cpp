#include "app/frame/dialog_closed.h"

#include <QCoroSignal>
#include <QDialog>

namespace corvane {

QCoro::Task<> dialogClosed(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  co_await qCoro(dialog, &QDialog::finished);
}

} // namespace corvane
