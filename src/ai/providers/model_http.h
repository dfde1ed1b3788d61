#pragma once

#include "platform/http_client.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace corvane {

// The HTTP client options of a model request: 5 s to connect, 30 s to write the request, the
// model's reply time limit until the answer starts, and plain http only off the public internet
// (local runtimes run on this computer or the user's own network).
HttpClientOptions modelHttpOptions(std::chrono::milliseconds replyTimeLimit);

// The text of an error reply's body: what arrives within `within`, at most 65,536 bytes, decoded as UTF-8 with malformed sequences replaced. A body cut short
// keeps what arrived.
QCoro::Task<QString> readErrorBody(HttpBodyStream& body, std::chrono::milliseconds within = std::chrono::seconds(5));

} // namespace corvane
