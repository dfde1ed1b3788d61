/*
 * Puts the delete question together from a label and two buttons, then hands the caller a task
 * that gives a bool once the dialog has closed.
 */
#include "editor/actions/ui/delete_node_confirmation.h"

#include "app/frame/app_dialog.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/plain_text.h"

#include <QLabel>

namespace corvane {

QCoro::Task<bool> confirmNodeDeletion(QWidget* parent, QString nodeText) {
  auto* text = plainLabel(QStringLiteral("Delete \"") + nodeText + QStringLiteral("\" and all children?"));
  text->setObjectName(QStringLiteral("delete_node_text"));
  text->setWordWrap(true);
  text->setMaximumWidth(440);
  AppDialog::Options options;
  options.title = QStringLiteral("Delete node?");
  options.content = text;
  QPushButton* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("delete_node_cancel"));
  // The dialog does not exist yet, so the error colour is taken from the label's palette.
  QPushButton* confirm =
      filledButton(QStringLiteral("Delete"), QStringLiteral("delete_node_confirm"), errorColor(text->palette()));
  options.actions = {cancel, confirm};
  auto* dialog = new AppDialog(options, parent);
  dialog->setObjectName(QStringLiteral("delete_node_dialog"));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  // Only the confirm button's accept sets Accepted and so reads as true; cancel goes through
  // reject and reads as false, so a caller can delete on true alone.
  return closedDialogResult<bool>(
      dialog, [](const AppDialog& shown) { return shown.result() == QDialog::Accepted; }, false);
}

} // namespace corvane
