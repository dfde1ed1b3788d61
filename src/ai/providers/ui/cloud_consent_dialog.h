#pragma once

#include "ai/providers/provider_catalogue.h"

#include <QCoroTask>

class QWidget;

namespace corvane {

// Asks before maps go to a hosted provider ("cloud-consent-dialog"): what is sent, what stays
// here and whose terms apply. True only for "Use it anyway"; "Keep it local", Escape and closing
// the window all answer false.
QCoro::Task<bool> showCloudConsentDialog(QWidget* parent, ProviderPreset preset);

} // namespace corvane
