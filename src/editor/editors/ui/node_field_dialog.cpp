/*
 * Puts a caller's field into the application's dialog frame and keeps what the `result` callback
 * reads from it on confirm. Every confirmation goes through `submit()`, whether from the button or
 * from the field's own signal; cancelling leaves the stored result empty.
 */
#include "editor/editors/ui/node_field_dialog.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"


namespace corvane {

namespace {

AppDialog::Options frameOptions(const NodeFieldDialogOptions& options, QWidget* parent) {
  AppDialog::Options frame;
  frame.title = options.title;
  frame.content = options.field;
  // Without a parent the height counts as 0, which selects the small inset.
  const int windowHeight = parent ? parent->window()->height() : 0;
  const int vertical = dialogVerticalInset(windowHeight);
  frame.insetPadding = QMargins(40, vertical, 40, vertical);
  frame.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("node_edit_cancel")),
                   filledButton(options.confirmLabel, QStringLiteral("node_edit_confirm"))};
  return frame;
}

} // namespace

// A window 200 high still gets 24; one of 199 gets 4.
int dialogVerticalInset(int windowHeight) { return windowHeight >= 200 ? 24 : 4; }

// Only `result` is moved out of `options`; its name and field are still read in the body.
NodeFieldDialog::NodeFieldDialog(NodeFieldDialogOptions options, QWidget* parent)
    : AppDialog(frameOptions(options, parent), parent), result_(std::move(options.result)) {
  setObjectName(options.objectName);
  // Both buttons are made in `frameOptions()` and found by the names given there, so the names
  // must stay the same in both places.
  auto* cancel = findChild<QPushButton*>(QStringLiteral("node_edit_cancel"));
  auto* confirm = findChild<QPushButton*>(QStringLiteral("node_edit_confirm"));
  // Enter belongs to the field (line breaks, or its own submit): no button is a
  // default.
  cancel->setAutoDefault(false);
  confirm->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm, &QPushButton::clicked, this, &NodeFieldDialog::submit);
  if (options.field) options.field->setFocus();
}

void NodeFieldDialog::submit() {
  // Stored before closing, so that whoever reacts to the close finds the result in place.
  confirmed_ = result_();
  accept();
}

QCoro::Task<std::optional<QString>> runNodeFieldDialog(NodeFieldDialog* shown) {
  return closedDialogResult<std::optional<QString>>(
      shown, [](const NodeFieldDialog& dialog) { return dialog.confirmed(); }, std::nullopt);
}

QCoro::Task<std::optional<QString>> runNodeFieldDialog(QWidget* parent, NodeFieldDialogOptions options) {
  return runNodeFieldDialog(new NodeFieldDialog(std::move(options), parent));
}

} // namespace corvane
