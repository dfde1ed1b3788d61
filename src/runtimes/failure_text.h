#pragma once

#include <QString>

#include <exception>

namespace corvane::runtimes {

// What a caught failure says to the user: the project error's message (its text form when it has
// none), a standard exception's text, else `fallback`.
QString failureText(const std::exception_ptr& failure, const QString& fallback);

} // namespace corvane::runtimes
