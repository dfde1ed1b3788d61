#include "ai/providers/diagnostics/connection_texts.h"

#include "ai/providers/failure_text.h"
#include "ai/providers/reach/endpoint_reach.h"
#include "app/log/errors.h"

namespace corvane {

namespace {

constexpr qsizetype namedIds = 8;

// The first eight ids joined by ", ", and ", …" when there are more.
QString firstIds(const QStringList& ids) {
  QString text = ids.mid(0, namedIds).join(QStringLiteral(", "));
  if (ids.size() > namedIds) text += QStringLiteral(", …");
  return text;
}

QString afterLastSlash(const QString& name) { return name.mid(name.lastIndexOf(u'/') + 1); }

QString quoted(const QString& text) { return u'"' + text + u'"'; }

} // namespace

const HttpClientException* httpFailureOf(const std::exception_ptr& error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const HttpClientException& failure) {
    return &failure;
  } catch (...) {
  }
  return nullptr;
}

QString formatElapsed(std::chrono::milliseconds duration) {
  if (duration.count() < 1000) return QStringLiteral("%1 ms").arg(duration.count());
  return formatSeconds(duration);
}

QString formatSeconds(std::chrono::milliseconds duration) {
  return QStringLiteral("%1 s").arg(double(duration.count()) / 1000.0, 0, 'f', 1);
}

bool modelListContains(const AiSettings& settings, const QStringList& ids) {
  if (ids.contains(settings.model)) return true;
  if (settings.providerId != QLatin1String("lmstudio")) return false;
  const QString name = afterLastSlash(settings.model);
  for (const auto& id : ids)
    if (afterLastSlash(id) == name) return true;
  return false;
}

bool usesLocalRuntimeEndpoint(const AiSettings& settings) {
  if (settings.providerId == QLatin1String("ollama")) return true;
  // A substring test would take a LAN address such as fd00::1 for this computer.
  return settings.providerId == QLatin1String("lmstudio") && classifyEndpoint(settings.baseUrl.trimmed()) == EndpointReach::loopback;
}

std::chrono::milliseconds connectionTestTimeout(const AiSettings& settings, const RecommendedModelLookup& catalogue,
                                                std::chrono::milliseconds fallback, std::chrono::milliseconds extra) {
  if (const auto entry = findRecommendedModel(catalogue, settings)) return entry->loadBudget + extra;
  return fallback;
}

QString connectionFailureMessage(const std::exception_ptr& error, const QStringList& ids, const QString& baseUrl,
                                 const QString& model, LlmDiagnosticStage stage, const QString& providerId,
                                 const QString& apiKey) {
  if (stage == LlmDiagnosticStage::model) {
    QString text = QStringLiteral("Model ") + quoted(model) + QStringLiteral(" is not available on this server. ");
    if (ids.isEmpty()) return text + QStringLiteral("It lists no models at all.");
    return text + QStringLiteral("Available: ") + firstIds(ids) + u'.';
  }
  const HttpClientException* failure = httpFailureOf(error);
  const std::optional<HttpFailureKind> kind = failure ? std::optional(failure->failureKind()) : std::nullopt;
  if (stage == LlmDiagnosticStage::endpoint && kind) {
    if (*kind == HttpFailureKind::connectionTimeout || *kind == HttpFailureKind::connectionError || *kind == HttpFailureKind::other)
      return QStringLiteral("Cannot reach ") + baseUrl +
             QStringLiteral(" — the server is not answering. Check the address, that the server is running, and that it "
                            "accepts connections from this device.");
    if (*kind == HttpFailureKind::receiveTimeout)
      return QStringLiteral("No answer within 10s — the server may still be loading the model, or the address may be wrong.");
  }
  if (stage == LlmDiagnosticStage::completion && kind == HttpFailureKind::receiveTimeout)
    return QStringLiteral("The server accepted the request and sent nothing back. The model may be too large for this machine, or "
                          "the runtime may be wedged.");
  return describeModelError(error, baseUrl, providerId, apiKey).message;
}

QString runtimeFaultMessage(LocalRuntimeFault fault, const QString& label, const QStringList& ids, const QString& model) {
  switch (fault) {
    case LocalRuntimeFault::notInstalled:
      return label + QStringLiteral(" is not installed on this computer. Install it to run models locally, or set Base URL to a "
                                    "machine that is already running it.");
    case LocalRuntimeFault::notRunning:
      return label + QStringLiteral(" is installed but not running, so nothing is listening at this address. Start it to run "
                                    "models locally, or set Base URL to a machine that is already running it.");
    case LocalRuntimeFault::modelNotDownloaded: {
      QString text = quoted(model) + QStringLiteral(" is not downloaded yet, so ") + label +
                     QStringLiteral(" cannot serve it. Download it to use it, or pick one that is already there. ");
      if (ids.isEmpty()) return text + label + QStringLiteral(" currently has no models at all.");
      return text + label + QStringLiteral(" has: ") + firstIds(ids) + u'.';
    }
    case LocalRuntimeFault::none: break;
  }
  return {};
}

} // namespace corvane
