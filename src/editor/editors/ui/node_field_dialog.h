#pragma once

#include "app/frame/app_dialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// What one node edit dialog shows: its title, its field and the label of its
// confirm button. `result` reads what the dialog returns on confirm from the
// field; nothing keeps it as cancelled.
struct NodeFieldDialogOptions {
  QString objectName;
  QString title;
  QString confirmLabel;
  QWidget* field = nullptr;
  std::function<std::optional<QString>()> result;
};

// The frame the node edit dialogs share: the field under the title, "Cancel"
// and the filled confirm button. The confirm button and `submit()` close it
// with the field's result.
class NodeFieldDialog : public AppDialog {
  Q_OBJECT
 public:
  NodeFieldDialog(NodeFieldDialogOptions options, QWidget* parent = nullptr);

  // Nothing until confirmed, and nothing when `result` gave nothing.
  const std::optional<QString>& confirmed() const { return confirmed_; }
  void submit();

 private:
  std::function<std::optional<QString>()> result_;
  std::optional<QString> confirmed_;
};

// The vertical distance a dialog keeps to the window's edges: 24, or 4 on a
// window too low to spare it.
int dialogVerticalInset(int windowHeight);

// Shows the dialog and returns what it confirmed; the dialog is released when
// it closes.
QCoro::Task<std::optional<QString>> runNodeFieldDialog(NodeFieldDialog* dialog);
QCoro::Task<std::optional<QString>> runNodeFieldDialog(QWidget* parent, NodeFieldDialogOptions options);

} // namespace corvane
