#pragma once

#include "app/log/errors.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace corvane {

// The provider's own message in an error body, compacted; none for an empty body.
std::optional<QString> providerErrorMessage(const QByteArray& body);
// The account has no credit left: waiting will not help.
bool isQuotaError(const QByteArray& body);
// The positive whole seconds of the "retry-after" header.
std::optional<qint64> retryAfterSeconds(const HttpResponse& response);

// A busy provider (overloaded, rate limited, a server error) rather than a refusal.
bool isRetryable(const std::exception_ptr& failure);

// A whole number drawn uniformly from 0 up to, not including, `bound`.
using JitterSource = std::function<qint64(qint64 bound)>;
// A fresh random draw per delay.
JitterSource randomJitter();

// How long to wait before attempt `attempt` + 1 of a request to `providerId`, or none when the
// failure goes to the caller. Only hosted providers are retried, at most three attempts in all.
std::optional<std::chrono::milliseconds> retryDelay(const std::exception_ptr& failure, int attempt, const QString& providerId,
                                                    const JitterSource& jitter);

} // namespace corvane
