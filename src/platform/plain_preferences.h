#pragma once

#include <QString>

#include <optional>

namespace corvane {

// The platform's plain (unencrypted) key-value preferences. Only what must be known before the
// database is unlocked lives here (the data-directory choice); never a secret.
class PlainPreferences {
 public:
  virtual ~PlainPreferences() = default;
  virtual std::optional<QString> readString(const QString& key) const = 0;
  // Returns false when the value could not be stored.
  virtual bool writeString(const QString& key, const QString& value) = 0;
  virtual bool remove(const QString& key) = 0;
};

} // namespace corvane
