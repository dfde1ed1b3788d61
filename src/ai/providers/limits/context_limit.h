#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

// The learned context window of one model, in tokens.
struct ContextLimit {
  std::optional<qint64> proven;
  std::optional<qint64> ceiling;
  std::optional<qint64> affordable;
  // "ContextLimit(proven: 8192, ceiling: null, affordable: 16384)", for logs and test output.
  QString toString() const;
  bool operator==(const ContextLimit&) const = default;
};

// The limit without its ceiling for a key of Ollama ("ollama|…"), else unchanged: the runtime's
// free memory changes between runs, so a ceiling learned in one would keep windows small in the
// next. Logged at debug level when a ceiling is dropped.
ContextLimit dropStaleOllamaCeiling(const QString& key, ContextLimit limit);

// Members "proven", "ceiling" and "affordable", each only when set.
nlohmann::json contextLimitJson(const ContextLimit& limit);
// A member that is not an integer is absent.
ContextLimit contextLimitFromJson(const nlohmann::json& object);

} // namespace corvane
