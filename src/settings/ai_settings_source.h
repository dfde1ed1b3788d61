#pragma once

#include "settings/ai_settings.h"

#include <QObject>

namespace corvane {

// Where the AI settings of the running application come from. Until a stored record feeds it,
// it holds the built-in defaults; whatever stores the settings later calls `set`.
class AiSettingsSource : public QObject {
  Q_OBJECT

 public:
  explicit AiSettingsSource(AiSettings initial = AiSettings::defaults()) : value_(std::move(initial)) {}

  const AiSettings& value() const { return value_; }
  // Publishes a record that differs from the current one; an equal record changes nothing.
  void set(AiSettings settings);

 signals:
  void changed(const AiSettings& settings);

 private:
  AiSettings value_;
};

} // namespace corvane
