#pragma once

#include <QDialog>
#include <QSize>

#include <functional>

namespace corvane {

class ExpandToggleButton;

// A dialog centred over its owner window at a size of its own, or filling that window while
// expanded; it places itself again whenever it is shown or its expansion changes.
class OwnerPlacedDialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;

  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);

 protected:
  // The size while not expanded, over an owner window of `area`.
  virtual QSize normalSize(QSize area) const = 0;
  // The title bar's "Expand to window" toggle, kept in step with `setExpanded`.
  ExpandToggleButton* makeExpandButton();
  // Closes the dialog, then runs `next` from the event loop: what it opens is not kept from use
  // by this modal dialog still standing in front of it.
  void closeThen(std::function<void()> next);

  void showEvent(QShowEvent* event) override;

 private:
  void place();

  bool expanded_ = false;
  ExpandToggleButton* expand_ = nullptr;
};

} // namespace corvane
