#pragma once

#include <QWidget>

#include <functional>

namespace corvane {

namespace runtimes {
class RuntimeProvisioner;
}

// What the set-up shows instead of its form while the runtime is set up for the analysis model:
// the runtime's set-up checklist for the model at the endpoint, whose close calls `onClosed`, and
// the promise that the form comes back as it was.
class ModelProvisioningCard : public QWidget {
  Q_OBJECT
 public:
  ModelProvisioningCard(runtimes::RuntimeProvisioner& provisioner, const QString& model, const QString& endpoint,
                        std::function<void()> onClosed, QWidget* parent = nullptr);
};

} // namespace corvane
