#pragma once

#include <QCoroTask>

namespace corvane {

// Starts `task` without a caller that awaits it. An exception escaping it is logged as
// "[uncaught] unhandled asynchronous error" with its stack trace, and the process goes on.
// Every task that nobody awaits goes through here: a coroutine is never simply dropped.
void fireAndForget(QCoro::Task<> task);

} // namespace corvane
