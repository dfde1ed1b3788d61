#pragma once

#include <QString>

#include <optional>

namespace corvane {

class ContextLimitStore;

// What the context fitting of a local runtime learns about a model's window, each applied to a
// copy of the store's working map. All but the re-probe commit (publish and save) what changed.

// A request worked with `window` tokens: proven rises to it, and a ceiling or affordable value
// below it rises to it too. Nothing changes when that is known already.
void recordProven(ContextLimitStore& store, const QString& key, qint64 window);
// The runtime refused `window`: the ceiling becomes 4,096 less, at least 4,096, when lower.
void lowerCeiling(ContextLimitStore& store, const QString& key, qint64 window);
// `window` spilled beyond the memory the machine can afford: affordable becomes `retryAt`, else
// 4,096 less than the window, at least 4,096, when lower than the one known.
void lowerAffordable(ContextLimitStore& store, const QString& key, qint64 window, std::optional<qint64> retryAt);
// Whether the fitting may try above the learned ceiling: once per key and run. A granted re-probe
// sets the ceiling aside in memory only; the next commit saves the map without it.
bool allowReprobe(ContextLimitStore& store, const QString& key);

} // namespace corvane
