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

// Members "proven", "ceiling" and "affordable", each only when set.
nlohmann::json contextLimitJson(const ContextLimit& limit);
// A member that is not an integer is absent.
ContextLimit contextLimitFromJson(const nlohmann::json& object);

} // namespace corvane
