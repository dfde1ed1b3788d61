#pragma once

#include "runtimes/setup/runtime_provisioner.h"

#include <QCoroTask>
#include <QDialog>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace corvane::runtimes {

// One line of the set-up checklist.
struct SetupStepRow {
  QString key;
  QString label;
  bool active = false;
  bool done = false;
  bool alreadyPresent = false;
  std::optional<QString> detail;
  bool operator==(const SetupStepRow&) const = default;
};

// The four rows for a state of the set-up of `model` with the runtime called `runtimeLabel`.
QList<SetupStepRow> setupStepRows(const ProvisionState& state, const QString& runtimeLabel, const QString& model);

// A run of the runtime set-up as a checklist, with Cancel while it runs, Retry after a failure
// and Close after a cancellation that left notes. It has no state of its own: it is rebuilt from
// the provisioner's state whenever that changes.
class RuntimeSetupPanel : public QWidget {
  Q_OBJECT
 public:
  RuntimeSetupPanel(RuntimeProvisioner& provisioner, QString model, QString endpoint, std::function<void()> close,
                    QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild(const ProvisionState& state);

  RuntimeProvisioner& provisioner_;
  QString model_;
  QString endpoint_;
  std::function<void()> close_;
  QVBoxLayout* body_ = nullptr;
  QLabel* icon_ = nullptr;
  QWidget* content_ = nullptr;
};

// The sheet the settings save opens: the panel with its padding. It closes itself after the next
// frame once the run is ready, or canceled without notes.
class RuntimeSetupSheet : public QDialog {
  Q_OBJECT
 public:
  RuntimeSetupSheet(RuntimeProvisioner& provisioner, QString model, QString endpoint, QWidget* parent);
};

// Opens the set-up sheet along the bottom of `parent`'s window and completes when it closes.
QCoro::Task<> showRuntimeSetupSheet(RuntimeProvisioner& provisioner, QWidget* parent, QString model, QString endpoint);

} // namespace corvane::runtimes
