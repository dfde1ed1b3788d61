/*
 * Decides from the configured endpoint whether the user must be asked, and returns true without a
 * dialog for a loopback address.
 */
#include "analysis/runs/setup/ui/confirm_code_leaves_computer.h"

#include "ai/providers/provider_catalogue.h"
#include "ai/providers/reach/endpoint_reach.h"
#include "analysis/engine/setup/analysis_models.h"
#include "analysis/runs/setup/ui/send_code_consent_dialog.h"

namespace corvane {

QCoro::Task<bool> confirmCodeLeavesComputer(QWidget* parent, std::function<AiSettings()> aiSettings) {
  // Read once, so the address judged and the provider label shown come from the same settings.
  // `aiSettings` must not be empty.
  const AiSettings settings = aiSettings();
  const EndpointReach reach = classifyEndpoint(effectiveBaseUrl(settings));
  if (reach == EndpointReach::loopback) co_return true;
  QString label = providerPresetById(settings.providerId).label;
  QCoro::Task<bool> asking = askToSendCode(parent, reach, std::move(label));
  co_return co_await asking;
}

} // namespace corvane
