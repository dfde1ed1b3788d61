/*
 * Supplies the time limits and plain-http policy of a model request, and reads the body of a
 * failed reply under a byte and a time limit.
 */
#include "ai/providers/model_http.h"

#include "app/log/log.h"

namespace corvane {

namespace {

constexpr qsizetype kErrorBodyLimit = 65536;

} // namespace

HttpClientOptions modelHttpOptions(std::chrono::milliseconds replyTimeLimit) {
  HttpClientOptions options;
  options.userAgent = "corvane";
  options.connectTimeout = std::chrono::seconds(5);
  options.sendTimeout = std::chrono::seconds(30);
  options.receiveTimeout = replyTimeLimit;
  options.plainHttp = PlainHttp::offPublicInternet;
  return options;
}

QCoro::Task<QString> readErrorBody(HttpBodyStream& body, std::chrono::milliseconds within) {
  const HttpBodyStream::Collected collected = co_await body.collect(kErrorBodyLimit, within);
  // A failure while collecting is logged and not thrown, so the caller still gets the bytes that
  // came before it and can report what the server said.
  if (collected.failure) {
    Log::warn(QStringLiteral("[ai] error body truncated"),
              {CountLogField(QStringLiteral("bytes"), collected.bytes.size()),
               ErrorLogField(QStringLiteral("err"), std::make_exception_ptr(*collected.failure))});
  }
  co_return QString::fromUtf8(collected.bytes);
}

} // namespace corvane
