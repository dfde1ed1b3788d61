/*
 * Stacks the runtime's set-up panel above a muted note. The card keeps no state: it gives the
 * provisioner, model and endpoint to the panel and passes the panel's close on to `onClosed`.
 */
#include "analysis/runs/setup/ui/model_provisioning_card.h"

#include "analysis/runs/setup/model_row_texts.h"
#include "analysis/runs/setup/ui/tone_label.h"
#include "runtimes/ui/runtime_setup_panel.h"

#include <QVBoxLayout>

#include <utility>

namespace corvane {

ModelProvisioningCard::ModelProvisioningCard(runtimes::RuntimeProvisioner& provisioner, const QString& model,
                                             const QString& endpoint, std::function<void()> onClosed, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ca_provision_body"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // The wrapper gives the panel a function it can call even when `onClosed` is empty; calling an
  // empty std::function would throw.
  column->addWidget(new runtimes::RuntimeSetupPanel(provisioner, model, endpoint, [onClosed = std::move(onClosed)] {
    if (onClosed) onClosed();
  }));
  auto* note = new ToneLabel(provisioningCardNote(), QStringLiteral("provision_note"), ToneLabel::Tone::muted);
  column->addWidget(note);
  column->addStretch(1);
}

} // namespace corvane
