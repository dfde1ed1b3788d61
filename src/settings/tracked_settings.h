#pragma once

#include "storage/store/session/settings_file.h"

#include <QCoroTask>

namespace corvane {

// The one way any code reads or writes the settings map. Reads are fresh from the settings file
// each time (an empty map while locked or unreadable). A write hands its edit to the file's one
// serialised writer, which applies it to the map as stored at that moment, so writers never drop
// each other's keys; its failure (SettingsLockedException while locked) reaches the caller.
// Every operation counts as pending until it completes.
class TrackedSettings {
 public:
  explicit TrackedSettings(SettingsFile& file) : file_(file) {}

  QCoro::Task<SettingsMap> readSettingsTracked();
  QCoro::Task<> writeSettingsTracked(SettingsEdit edit);
  // The common edit: one key set to one value.
  QCoro::Task<> writeKeyTracked(std::string key, SettingsMap value);
  int pendingCount() const { return pending_; }

 private:
  struct Pending {
    int& count;
    explicit Pending(int& c) : count(c) { ++count; }
    ~Pending() { --count; }
  };

  SettingsFile& file_;
  int pending_ = 0;
};

} // namespace corvane
