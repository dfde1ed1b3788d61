// An error reply from a provider: the first two bytes are the status, the third picks the
// provider; the rest is the body, read by the retry policy and both translators.
#include "ai/providers/failure_text.h"
#include "ai/providers/provider_catalogue.h"
#include "ai/providers/retry_policy.h"
#include "app/log/errors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  corvane::HttpResponse response;
  response.status = (data[0] << 8 | data[1]) % 600;
  response.body = QByteArray(reinterpret_cast<const char*>(data) + 3, qsizetype(size - 3));
  response.headers = {{"retry-after", response.body.left(8)}};
  const auto& presets = corvane::providerPresets();
  const QString provider = presets[data[2] % presets.size()].id;
  const auto failure = std::make_exception_ptr(
      corvane::HttpClientException(corvane::HttpFailureKind::badResponse, QString::fromUtf8(response.body.left(64)), response));
  (void)corvane::retryDelay(failure, 0, provider, [](qint64 bound) { return bound - 1; });
  (void)corvane::describeModelError(failure, QStringLiteral("https://user:pw@example.com/v1"), provider, QStringLiteral("sk-test"));
  (void)corvane::describeRuntimeError(QString::fromUtf8(response.body), QStringLiteral("http://127.0.0.1:11434"),
                                      QStringLiteral("Ollama"));
  return 0;
}
