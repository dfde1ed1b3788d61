#pragma once

#include "app/updates/update_settings.h"

namespace corvane::test {

// The settings map in memory, written the way the real writer does: only the given keys change.
class InMemorySettings : public SettingsMapAccess {
 public:
  SettingsMap map = SettingsMap::object();
  int writes = 0;

  // QCoro moves from any lvalue handed to co_return, so the member is copied explicitly.
  QCoro::Task<SettingsMap> read() override { co_return SettingsMap(map); }
  QCoro::Task<> write(std::vector<SettingsChange> changes) override {
    ++writes;
    for (auto& change : changes) {
      if (change.value) {
        map[change.key] = *change.value;
      } else {
        map.erase(change.key);
      }
    }
    co_return;
  }
};

} // namespace corvane::test
