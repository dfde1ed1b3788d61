#pragma once

#include "runtimes/local_runtime_driver.h"
#include "runtimes/process/process_runner.h"

#include <QProcessEnvironment>
#include <QString>

#include <chrono>

namespace corvane::runtimes {

// "lms get <name> -y" as a stream of download events, started when first read: a step event
// first, then what the tool's console output reports, then "success". Every failure is an event
// with error text, the last of the stream: the tool missing, its error line, its exit code, or no
// progress within `stallLimit` (a stalled event). Dropping the stream ends the tool's tree, and
// so does `stop` firing, which ends the stream without a further event.
QCoro::AsyncGenerator<DownloadProgress> downloadWithLms(ProcessRunner runner, QProcessEnvironment environment, QString name,
                                                        std::chrono::milliseconds stallLimit,
                                                        std::shared_ptr<CancelToken> stop = nullptr);

// The text of a failed "lms get".
QString lmsGetFailureText(const QString& name, std::exception_ptr failure);

} // namespace corvane::runtimes
