/*
 * Rethrows a captured exception to learn its type, as an exception pointer cannot be inspected
 * directly.
 */
#include "model/commands/step_refusal.h"

namespace corvane {

std::optional<QString> stepRefusalText(const std::exception_ptr& failure) {
  // Rethrowing a null pointer is undefined behaviour.
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const StepRefusal& refusal) {
    return refusal.userText();
  } catch (...) {
    return std::nullopt;
  }
}

} // namespace corvane
