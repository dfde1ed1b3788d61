/*
 * Asks the user to confirm a deletion in the chat and hands the answer back as a coroutine result.
 * The two public functions supply the texts and a name prefix to one shared builder, which wires
 * the buttons to the dialog's accept and reject. Nothing is deleted here: the caller acts on the
 * answer.
 */
#include "ai/map/ui/chat_confirmations.h"

#include "app/frame/app_dialog.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/plain_text.h"

#include <QLabel>

namespace corvane {

namespace {

// Closing the dialog any other way than by its confirm button counts as Cancel.
QCoro::Task<bool> confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmLabel,
                          const QString& name) {
  auto* body = plainLabel(text);
  body->setWordWrap(true);
  // With word wrap on, a longer text breaks into lines at this width instead of widening the
  // dialog.
  body->setMaximumWidth(440);
  AppDialog::Options options;
  options.title = title;
  options.content = body;
  // The prefix names the parts: chat-clear gives chat-clear-cancel, chat-clear-confirm and
  // chat-clear-dialog.
  QPushButton* cancel = textButton(QStringLiteral("Cancel"), name + QStringLiteral("-cancel"));
  QPushButton* confirmed = filledButton(confirmLabel, name + QStringLiteral("-confirm"), errorColor(body->palette()));
  options.actions = {cancel, confirmed};
  auto* dialog = new AppDialog(options, parent);
  dialog->setObjectName(name + QStringLiteral("-dialog"));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirmed, &QPushButton::clicked, dialog, &QDialog::accept);
  // This function is no coroutine itself: the dialog is built during the call, and only the answer
  // is awaited.
  return closedDialogResult<bool>(
      dialog, [](const AppDialog& shown) { return shown.result() == QDialog::Accepted; }, false);
}

} // namespace

QCoro::Task<bool> confirmClearConversation(QWidget* parent) {
  return confirm(parent, QStringLiteral("Clear conversation?"), QStringLiteral("This removes all messages in this chat."),
                 QStringLiteral("Clear"), QStringLiteral("chat-clear"));
}

QCoro::Task<bool> confirmMessageDeletion(QWidget* parent) {
  return confirm(parent, QStringLiteral("Delete message?"), QStringLiteral("This deletes only this message from the conversation."),
                 QStringLiteral("Delete"), QStringLiteral("chat-delete-message"));
}

} // namespace corvane
