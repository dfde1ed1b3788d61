#include "runtimes/fitting/lm_studio_context_fitter.h"

#include "ai/providers/ai_errors.h"
#include "ai/providers/limits/context_fitting.h"
#include "ai/providers/limits/model_limit_key.h"
#include "app/log/log.h"
#include "runtimes/fitting/context_windows.h"
#include "runtimes/model_activities.h"

namespace corvane::runtimes {

namespace {

IdLogField modelField(const QString& model) { return IdLogField(QStringLiteral("model"), model); }

// Outside the coroutines: g++ 12 cannot keep a braced list of log fields in a coroutine frame.
void logLoading(const QString& model, qint64 window, qint64 need) {
  Log::debug(QStringLiteral("[fit] loading"), {modelField(model), CountLogField(QStringLiteral("at"), window), CountLogField(QStringLiteral("needed"), need)});
}

bool canceled(const std::shared_ptr<CancelToken>& cancel) { return cancel && cancel->isCancelled(); }

ContextFit windowOf(qint64 window) { return ContextFit{false, int(window)}; }

} // namespace

QCoro::Task<bool> LmStudioContextFitter::unload(const QString& endpoint, const QString& model, const std::shared_ptr<CancelToken>& cancel) {
  // Captures by reference only: the action is copied into the tracking coroutine.
  auto action = [this, &endpoint, &model, &cancel] { return driver_->unloadModel(endpoint, model, cancel); };
  if (!activities_) co_return co_await action();
  co_return co_await trackModelActivity(model, action, ModelActivity::Kind::unloading, *activities_);
}

QCoro::Task<SocketLoad> LmStudioContextFitter::load(const QString& endpoint, const QString& model, qint64 window,
                                                    const std::shared_ptr<CancelToken>& cancel) {
  auto action = [this, &endpoint, &model, window, &cancel] { return driver_->loadModel(endpoint, model, int(window), cancel); };
  if (!activities_) co_return co_await action();
  co_return co_await trackModelActivity(model, action, ModelActivity::Kind::loading, *activities_);
}

QCoro::Task<ContextFit> LmStudioContextFitter::fitContext(int tokensNeeded, QString endpoint, QString model,
                                                          std::shared_ptr<CancelToken> cancel) {
  // A fit before the stored limits are read would commit over them.
  co_await store_->firstLoad();
  const qint64 need = tokensNeeded;
  const QString key = modelLimitKey(endpoint, model, QStringLiteral("lmstudio"));
  const LmStudioModelFacts facts = co_await driver_->modelFacts(endpoint, model);
  if (canceled(cancel)) co_return ContextFit{};
  const std::optional<qint64> loaded = facts.loadedWindow;
  const std::optional<qint64> maximum = facts.maximumWindow;
  const std::optional<qint64> bound = smallerBound(store_->entryFor(key).value_or(ContextLimit{}).ceiling, maximum);

  if (loaded && *loaded >= need && (!bound || *bound >= *loaded)) {
    logReusedWindow(*loaded, need, bound, model);
    co_return windowOf(*loaded);
  }
  std::optional<qint64> window = admittedWindow(bound, need);
  if (!window) {
    window = admittedWindow(maximum, need);
    if (!window || !allowReprobe(*store_, key)) throw PromptTooLarge(tokensNeeded, int(bound ? *bound : loaded.value_or(need)));
  }

  if (loaded) {
    const bool unloaded = co_await unload(endpoint, model, cancel);
    if (canceled(cancel)) co_return ContextFit{};
    if (!unloaded) {
      // Still loaded as it was: that window serves when it holds the prompt.
      if (*loaded >= need) co_return windowOf(*loaded);
      throw PromptTooLarge(tokensNeeded, int(*loaded));
    }
  }

  for (int attempt = 0; attempt < 3 && *window >= need; ++attempt) {
    logLoading(model, *window, need);
    const SocketLoad outcome = co_await load(endpoint, model, *window, cancel);
    if (canceled(cancel)) co_return ContextFit{};
    if (outcome == SocketLoad::loaded) {
      recordProven(*store_, key, *window);
      co_return windowOf(*window);
    }
    // Only the server's own refusal says the window is too large; a server that is stopped or
    // slow says nothing about the model.
    if (outcome == SocketLoad::unanswered) co_return ContextFit{};
    lowerCeiling(*store_, key, *window);
    *window -= kWindowStep;
  }

  if (!loaded) co_return ContextFit{};
  if (*loaded < need) throw PromptTooLarge(tokensNeeded, int(*loaded));
  // The window that was loaded holds the prompt: put it back rather than refuse the request.
  const SocketLoad restored = co_await load(endpoint, model, *loaded, cancel);
  if (restored == SocketLoad::loaded && !canceled(cancel)) co_return windowOf(*loaded);
  co_return ContextFit{};
}

ContextFitter lmStudioFitterFor(std::shared_ptr<LmStudioContextFitter> fitter) {
  return [fitter](int tokensNeeded, const AiSettings& settings, std::shared_ptr<CancelToken> cancel) {
    return fitter->fitContext(tokensNeeded, settings.baseUrl, settings.model.trimmed(), std::move(cancel));
  };
}

} // namespace corvane::runtimes
