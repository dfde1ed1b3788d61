#pragma once

#include "settings/ai_settings.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace corvane {

// Whether the source code may go to the AI server of the settings as they stand when called: yes
// at once for a server on this computer; otherwise the user's answer to SendCodeConsentDialog
// over `parent`, a dismissal counting as no. Every flow that sends project code asks it first.
QCoro::Task<bool> confirmCodeLeavesComputer(QWidget* parent, std::function<AiSettings()> aiSettings);

} // namespace corvane
