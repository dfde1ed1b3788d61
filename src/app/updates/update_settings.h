#pragma once

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace corvane {

using SettingsMap = nlohmann::ordered_json;

// One key a writer sets (to a JSON value, null included) or removes (no value).
struct SettingsChange {
  std::string key;
  std::optional<nlohmann::ordered_json> value;
};

// The encrypted settings map as the update checker needs it: read whole, and written by
// applying only the writer's own keys, so other features' keys survive.
class SettingsMapAccess {
 public:
  virtual ~SettingsMapAccess() = default;
  virtual QCoro::Task<SettingsMap> read() = 0;
  virtual QCoro::Task<> write(std::vector<SettingsChange> changes) = 0;
};

} // namespace corvane
