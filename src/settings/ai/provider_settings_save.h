#pragma once

#include "ai/providers/provider_catalogue.h"

#include <QCoroTask>
#include <QString>

namespace corvane {

class AiProviderSettingsState;
class SettingsSaveScreen;

// Save: asks consent for a hosted provider not yet agreed to, sets a missing local model up,
// stores the record, then moves the database to a changed folder or says "Settings saved" and
// closes the screen, and after that checks that the saved endpoint answers. A closed section
// ends the flow with what was done so far; a failed store says so and keeps the screen.
QCoro::Task<> saveProviderSettings(AiProviderSettingsState* state, SettingsSaveScreen* screen);

// Makes sure the selected local runtime has `model`: true when it is ready or its download is
// queued, runs or has completed; false when the set-up or download failed or was cancelled.
QCoro::Task<bool> ensureLocalModel(AiProviderSettingsState* state, SettingsSaveScreen* screen, QString baseUrl, QString model);

// The set-up fix of a failed connection test: the selected model set up, then the test again.
QCoro::Task<> prepareSelectedModel(AiProviderSettingsState* state, SettingsSaveScreen* screen);

// Marks every node's embedding for recompute.
void recomputeEmbeddings(AiProviderSettingsState* state, SettingsSaveScreen* screen);

// Switches to a hosted provider once the user agreed to it; true when it did.
QCoro::Task<bool> acceptHostedProvider(AiProviderSettingsState* state, SettingsSaveScreen* screen, ProviderPreset preset);

} // namespace corvane
