#pragma once

#include "app/log/errors.h"

#include <QString>

#include <exception>
#include <optional>

namespace corvane {

// A history step that declines to run because the map no longer allows it: it writes nothing,
// its entry leaves the history like that of a failed step, and the user reads the refusal's own
// sentence instead of the generic write failure. It is an expected outcome, not a fault, so the
// work queue logs it at debug level.
class StepRefusal : public StateError {
 public:
  explicit StepRefusal(QString userText) : StateError(std::move(userText)) {}
  const QString& userText() const { return message(); }
};

// The sentence of a step refusal; none for any other failure.
std::optional<QString> stepRefusalText(const std::exception_ptr& failure);

} // namespace corvane
