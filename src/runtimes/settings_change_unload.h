#pragma once

#include "ai/providers/local_model_state.h"
#include "settings/ai_settings.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace corvane::runtimes {

class ModelUnloader;

// The record unless it names the model the settings use: same runtime, same trimmed model, same
// endpoint once normalised.
std::optional<StaleLoadedModel> clearIfCurrent(const std::optional<StaleLoadedModel>& record, const AiSettings& settings);
// Whether `record` is the model unloaded last.
bool isLastUnloaded(const std::optional<StaleLoadedModel>& lastUnloaded, const StaleLoadedModel& record);
// The local model that the change from `old` to `next` left unused; none when the old settings
// were never read from the store, named no local model, or name the same model at the same place.
std::optional<StaleLoadedModel> staleLoadedModelAfterChange(const AiSettings& old, const AiSettings& next);

// The AI settings' memory of the model they had unloaded last. It lives as long as their
// session: once it is gone, nothing more is remembered or cleared.
struct UnloadMemory {
  std::function<bool()> alive;
  std::function<std::optional<StaleLoadedModel>()> lastUnloaded;
  std::function<void(StaleLoadedModel)> rememberUnloaded;
};

// Frees what a saved AI settings change left in a local runtime's memory: the model last used
// for a request, then the model of the settings before the save, never one twice in a row.
class SettingsChangeUnload {
 public:
  SettingsChangeUnload(ModelUnloader& unloader, LastLoadedLocalModel& lastLoaded) : unloader_(unloader), lastLoaded_(lastLoaded) {}

  // Run once per save, after the new record is stored. Never fails.
  QCoro::Task<> unloadAfterSettingsSave(AiSettings old, AiSettings saved, UnloadMemory memory);
  QCoro::Task<> releaseLastLoaded(AiSettings saved, UnloadMemory memory);
  QCoro::Task<> unloadStaleModelAfterChange(AiSettings old, AiSettings saved, UnloadMemory memory);

 private:
  ModelUnloader& unloader_;
  LastLoadedLocalModel& lastLoaded_;
};

} // namespace corvane::runtimes
