/*
 * Picks a context window for each Ollama request and keeps what it learns in the limit store.
 * `fitContext` first asks the driver about the resident model and lets `learnFrom` record whether
 * its window fitted in video memory; only then does it read the limits and choose. Two limits
 * steer the choice: `affordable`, which may be exceeded at the price of a spill, and `ceiling`,
 * which is passed only when a reprobe is allowed.
 */
#include "runtimes/fitting/ollama_context_fitter.h"

#include "ai/providers/ai_errors.h"
#include "ai/providers/limits/context_fitting.h"
#include "ai/providers/limits/model_limit_key.h"
#include "app/log/log.h"
#include "runtimes/fitting/context_windows.h"

namespace corvane::runtimes {

namespace {

IdLogField modelField(const QString& model) { return IdLogField(QStringLiteral("model"), model); }

// Outside the coroutines: g++ 12 cannot keep a braced list of log fields in a coroutine frame.
void logSpillAccepted(qint64 need, std::optional<qint64> affordable, const QString& model, qint64 target) {
  Log::debug(QStringLiteral("[fit] the need exceeds what is affordable \u2014 growing and accepting the spill"),
             {CountLogField(QStringLiteral("needed"), need), CountLogField(QStringLiteral("affordable"), affordable.value_or(0)),
              modelField(model), CountLogField(QStringLiteral("target"), target)});
}

void logChosen(qint64 window, qint64 need, const QString& model) {
  Log::debug(QStringLiteral("[fit] num_ctx chosen"),
             {modelField(model), CountLogField(QStringLiteral("num_ctx"), window), CountLogField(QStringLiteral("needed"), need)});
}

void logSpilled(const QString& model, qint64 window, qint64 offGpu, std::optional<qint64> retryAt) {
  LogFields fields = {modelField(model), CountLogField(QStringLiteral("window"), window), CountLogField(QStringLiteral("offGpuBytes"), offGpu)};
  if (retryAt) fields.append(CountLogField(QStringLiteral("retryAt"), *retryAt));
  Log::warn(QStringLiteral("[fit] spilled off the GPU"), fields);
}

void logWeightsTooLarge(const QString& model, qint64 window, qint64 spill) {
  Log::warn(QStringLiteral("[fit] the weights do not fit this card, so the window is left alone"),
            {modelField(model), CountLogField(QStringLiteral("window"), window), CountLogField(QStringLiteral("spillBytes"), spill)});
}

} // namespace

// With window 16384, 1000000 bytes off the GPU and 1000 bytes per token, 1000 tokens are shed; the
// remaining 15384 round down to 3 steps, 12288.
std::optional<qint64> spillRetryWindow(qint64 window, qint64 offGpuBytes, std::optional<qint64> bytesPerToken) {
  // Also keeps the division below from dividing by zero.
  if (!bytesPerToken || *bytesPerToken < 1) return std::nullopt;
  const qint64 shed = (offGpuBytes + *bytesPerToken - 1) / *bytesPerToken;
  const qint64 left = window - shed;
  if (left < kWindowStep) return std::nullopt;
  return left / kWindowStep * kWindowStep;
}

QCoro::Task<> OllamaContextFitter::learnFrom(ResidentModelFacts facts, QString key, QString endpoint, QString model) {
  if (!facts.contextLength) co_return;
  const qint64 window = *facts.contextLength;
  // Without both sizes no spill can be computed, so such a report counts as proven, like a model
  // held wholly in video memory.
  if (!facts.size || !facts.sizeVram || *facts.sizeVram >= *facts.size) {
    recordProven(*store_, key, window);
    co_return;
  }
  const qint64 offGpu = *facts.size - *facts.sizeVram;
  const std::optional<qint64> perToken = co_await driver_->kvBytesPerToken(endpoint, model);
  const std::optional<qint64> retryAt = spillRetryWindow(window, offGpu, perToken);
  // An unknown cost per token still lowers the affordable limit, just without a retry window. A
  // known cost with no retry window means shedding context cannot cure the spill, so the limit
  // stays as it was.
  if (!perToken || retryAt) {
    logSpilled(model, window, offGpu, retryAt);
    lowerAffordable(*store_, key, window, retryAt);
  } else {
    logWeightsTooLarge(model, window, offGpu);
  }
}

QCoro::Task<ContextFit> OllamaContextFitter::fitContext(int tokensNeeded, QString endpoint, QString model,
                                                        std::shared_ptr<CancelToken> cancel) {
  // A fit before the stored limits are read would commit over them.
  co_await store_->firstLoad();
  const qint64 need = tokensNeeded;
  const QString key = modelLimitKey(endpoint, model, providerId_);
  const std::optional<ResidentModelFacts> facts = co_await driver_->residentFacts(endpoint, model);
  if (cancel && cancel->isCancelled()) co_return ContextFit{};
  // Must finish before the limits are read below, so that a spill seen now already counts for this
  // request.
  if (facts) co_await learnFrom(*facts, key, endpoint, model);

  const ContextLimit limit = store_->entryFor(key).value_or(ContextLimit{});
  const std::optional<qint64> bound = smallerBound(limit.ceiling, limit.affordable);
  const std::optional<qint64> loaded = facts ? facts->contextLength : std::nullopt;
  // A loaded window above the bound is not reused even when it holds the prompt: loaded 16384,
  // bound 8192 and need 5000 go on to choose 8192.
  if (loaded && *loaded >= need && (!bound || *bound >= *loaded)) {
    logReusedWindow(*loaded, need, bound, model);
    co_return ContextFit{false, int(*loaded)};
  }
  std::optional<qint64> window = admittedWindow(bound, need);
  bool spills = false;
  if (!window) {
    // Retries with the ceiling alone, accepting a spill. Need 10000, affordable 8192 and ceiling
    // 32768 admit nothing at first, then 12288 with `spills` set.
    window = admittedWindow(limit.ceiling, need);
    if (window) {
      logSpillAccepted(need, limit.affordable, model, *window);
      spills = true;
    }
  }
  // Reached only when a ceiling is known and lies below the need, since an absent ceiling admits
  // every need. A permitted reprobe then asks for the full target above that ceiling.
  if (!window) {
    if (!allowReprobe(*store_, key)) throw PromptTooLarge(tokensNeeded, int(limit.ceiling ? *limit.ceiling : loaded.value_or(need)));
    window = targetWindow(need);
  }
  logChosen(*window, need, model);
  co_return ContextFit{spills, int(*window)};
}

// The returned function shares ownership of the fitter, which lives as long as a copy of the
// function does.
ContextFitter ollamaFitterFor(std::shared_ptr<OllamaContextFitter> fitter) {
  return [fitter](int tokensNeeded, const AiSettings& settings, std::shared_ptr<CancelToken> cancel) {
    return fitter->fitContext(tokensNeeded, settings.baseUrl, settings.model.trimmed(), std::move(cancel));
  };
}

} // namespace corvane::runtimes
