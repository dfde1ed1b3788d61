/*
 * Rethrows the stored exception to sort it by type, so `failure` must not be null:
 * `std::rethrow_exception` requires a held exception.
 */
#include "runtimes/failure_text.h"

#include "app/log/app_error.h"

namespace corvane::runtimes {

QString failureText(const std::exception_ptr& failure, const QString& fallback) {
  try {
    std::rethrow_exception(failure);
  } catch (const AppError& error) {
    return error.message().isEmpty() ? error.text() : error.message();
  } catch (const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
  } catch (...) {
    return fallback;
  }
}

} // namespace corvane::runtimes
