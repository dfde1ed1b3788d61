#pragma once

#include "app/frame/app_dialog.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class QLabel;

namespace corvane {

class FlowLayout;
class IconCell;

// "Node Icons": the chosen icons as chips (tap to remove) above the grid of the offered ones
// (tap to add or remove), at most five. "Done" returns the chosen list, possibly empty.
class NodeIconsEditor : public AppDialog {
  Q_OBJECT
 public:
  NodeIconsEditor(QStringList icons, QWidget* parent = nullptr);

  const QStringList& chosen() const { return chosen_; }
  // The chosen list after "Done"; nothing after any other way of closing.
  const std::optional<QStringList>& done() const { return done_; }

 private:
  void tap(const QString& name);
  void showChosen();

  QStringList chosen_;
  std::optional<QStringList> done_;
  QLabel* status_ = nullptr;
  QWidget* chips_ = nullptr;
  FlowLayout* chipFlow_ = nullptr;
  QList<IconCell*> cells_;
};

QCoro::Task<std::optional<QStringList>> editNodeIcons(QWidget* parent, QStringList icons);

} // namespace corvane
