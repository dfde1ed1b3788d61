#pragma once

#include "ai/providers/ai_client_setup.h"
#include "settings/ai/settings_save_screen.h"
#include "settings/ai_settings.h"

#include <QCoroTask>
#include <QPointer>

namespace corvane {

class AiSettingsNotifier;

// Whether a save ends with a check that the saved endpoint answers. On unless a test turns it off.
bool afterSaveCheckEnabled();
void setAfterSaveCheckEnabled(bool enabled);

// "Saved, but " the address's host and port (never its user name or password), or "the server"
// when it has none, and " did not answer.".
QString savedButUnansweredText(const QString& baseUrl);

// Lists the models of a complete saved record; when that fails while the stored settings still
// use the same provider, address, key and model, shows the "Saved, but …" message with "Test
// connection", and closes it as soon as the stored settings move to another of those. The
// listing is cancelled when the notifier is destroyed.
QCoro::Task<> runAfterSaveCheck(QPointer<AiSettingsNotifier> notifier, AiSettings saved, AiCollaborators listing,
                                AfterSaveNotices notices);

} // namespace corvane
