#pragma once

#include "analysis/engine/run/pace_store.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/engine/setup/analysis_model_row.h"
#include "runtimes/local_runtime_driver.h"
#include "settings/ai_settings_source.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// Whether a new AI settings record calls for asking the runtime again: the first record does,
// and so does one whose loaded flag, provider or base URL changed. A new chat model alone does
// not, since the analysis uses its own model.
bool settingsChangeAsksAgain(const std::optional<AiSettings>& earlier, const AiSettings& now);

// The analysis set-up's knowledge of its model: whether the local runtime has the analysis model
// and the stored pace of that model on this computer, asked again whenever the AI settings call
// for it (see `settingsChangeAsksAgain`) and whenever `refresh` is called. Every refresh has a
// number; the answers of an older one, or those arriving after the set-up was left, are dropped.
class ModelAndPaceRefresh {
 public:
  struct Services {
    // The stored pace of (model, runtime id); none when there is none.
    std::function<QCoro::Task<std::optional<PaceRecord>>(QString model, QString runtimeId)> readPace;
    // Whether the runtime of that id at that base URL has the model.
    std::function<QCoro::Task<AnalysisModelPresence>(QString runtimeId, QString baseUrl, QString model)> checkModel;
  };

  // The stored paces and the runtimes' own answers; both must outlive every refresh.
  static Services standard(PaceStore& paces, runtimes::LocalRuntimeDrivers& drivers);

  // `rebuild` is called once for each change of what this holds.
  ModelAndPaceRefresh(AiSettingsSource& settings, Services services, std::function<void()> rebuild);
  // Leaves: later answers are dropped.
  ~ModelAndPaceRefresh();
  ModelAndPaceRefresh(const ModelAndPaceRefresh&) = delete;
  ModelAndPaceRefresh& operator=(const ModelAndPaceRefresh&) = delete;

  // Starts following the settings, refreshing at once.
  void start();
  // Drops what is held, then asks again for the current settings: the pace first, then the
  // runtime. Nothing is asked while the settings are not loaded or the provider has no analysis
  // model. Callers need not await it.
  QCoro::Task<> refresh();
  // The set-up is gone: what is still on its way is dropped and nothing more is asked.
  void leave();

  const std::optional<AnalysisModelPresence>& presence() const;
  const std::optional<PaceRecord>& pace() const;
  int refreshNumber() const;

 private:
  struct State;
  void settingsChanged(const AiSettings& settings);
  // Works on the shared state alone, so that it may outlive the holder.
  static QCoro::Task<> refreshFor(std::shared_ptr<State> state, AiSettings settings);

  QPointer<AiSettingsSource> settings_;
  std::shared_ptr<State> state_;
  std::optional<AiSettings> earlier_;
  QMetaObject::Connection listener_;
};

} // namespace corvane
