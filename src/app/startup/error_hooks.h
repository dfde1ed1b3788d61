#pragma once

#include <QString>

#include <exception>

namespace corvane {

// Turns on the logging of framework errors: exceptions that escape an event handler are caught
// by the application object and reported here. Start-up installs it once the log file is open.
void installErrorHooks();

// Logs an exception caught around an event handler (when the hooks are installed), then gives
// it to the default console reporting; the application keeps running. `whileDoing` says what
// the framework was doing and is logged only as its length.
void reportFrameworkError(const std::exception_ptr& error, const QString& whileDoing);

} // namespace corvane
