#include "app/frame/dialog_closed.h"

#include <QCoroSignal>
#include <QDialog>

namespace corvane {

namespace {

// A signal awaiter is tied to its sender: a dialog destroyed with its parent before it finished
// would never resume its waiter. The relay outlives the dialog and fires once for either end,
// queued so the waiter never runs inside the dialog's destructor.
class DialogEndRelay : public QObject {
  Q_OBJECT

public:
  explicit DialogEndRelay(QDialog* dialog) {
    connect(dialog, &QDialog::finished, this, &DialogEndRelay::ended, Qt::QueuedConnection);
    connect(dialog, &QObject::destroyed, this, &DialogEndRelay::ended, Qt::QueuedConnection);
  }

signals:
  void ended();
};

} // namespace

QCoro::Task<> dialogClosed(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  DialogEndRelay relay(dialog);
  dialog->open();
  co_await qCoro(&relay, &DialogEndRelay::ended);
}

} // namespace corvane

#include "dialog_closed.moc"
