/*
 * Looks up the command-line tools of two local runtimes, starts their servers through them, and
 * answers an install request with a message saying where to get the runtime. The shared base
 * supplies that install answer, while each derived class does its own lookup, once for the check
 * and again for the start. The Ollama installer also keeps the id of the server it detached, so
 * that a later call can end it.
 */
#include "runtimes/setup/installers_here.h"

#include "ai/providers/provider_catalogue.h"
#include "app/log/log.h"
#include "runtimes/lms_cli.h"

#include <QUrl>

namespace corvane::runtimes {

namespace {

constexpr int kOllamaDefaultPort = 11434;

// "host:port" as "ollama serve" reads OLLAMA_HOST; an IPv6 host in brackets.
QString ollamaHostOf(const QString& endpoint, std::optional<int> port) {
  const QString trimmed = endpoint.trimmed();
  const QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed);
  QString host = url.host().isEmpty() ? QStringLiteral("127.0.0.1") : url.host();
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
  return host + QLatin1Char(':') + QString::number(port.value_or(kOllamaDefaultPort));
}

} // namespace

// Yields a single step and then ends by throwing: for a cancel made by then, or else
// InstallFailed. The caller never sees a step with `done` set.
QCoro::AsyncGenerator<InstallProgress> InstallerUnavailableHere::install(CancelScope& scope) {
  // A named value: this compiler destroys a braced temporary of a co_yield twice.
  InstallProgress checking{QStringLiteral("checking")};
  co_yield checking;
  scope.throwIfCanceled(QStringLiteral("the ") + label_ + QStringLiteral(" install"));
  throw InstallFailed(QStringLiteral("Local %1 installer is unavailable on this platform. Install %1 from %2, start it once, then press Retry.")
                          .arg(label_, address_));
}

OllamaInstallerHere::OllamaInstallerHere(ProcessRunner runner, QString address)
    : InstallerUnavailableHere(providerPresetById(QStringLiteral("ollama")).label, std::move(address)), runner_(runner) {}

QCoro::Task<bool> OllamaInstallerHere::isInstalled() { co_return findOnPath(QStringLiteral("ollama")).has_value(); }

QCoro::Task<> OllamaInstallerHere::startService(QString endpoint, std::optional<int> port, const CancelScope&) {
  // Forgets an earlier server first, so a start that throws below leaves endStartedService with no
  // old id to kill.
  started_.reset();
  const std::optional<QString> ollama = findOnPath(QStringLiteral("ollama"));
  if (!ollama) throw InstallFailed(QStringLiteral("Ollama is not installed: \"ollama\" is not on PATH."));
  // The server outlives the set-up and this application; it leads its own group.
  started_ = runner_.startDetached(*ollama, {QStringLiteral("serve")}, {{QStringLiteral("OLLAMA_HOST"), ollamaHostOf(endpoint, port)}});
  co_return;
}

QCoro::Task<> OllamaInstallerHere::endStartedService() {
  // The id is taken out before the await, so a second call finds none and does not kill again.
  const std::optional<qint64> started = std::exchange(started_, std::nullopt);
  if (!started) co_return;
  Log::debug(QStringLiteral("[provision] ending the server that never answered"), {IdLogField(QStringLiteral("runtime"), QStringLiteral("ollama"))});
  co_await runner_.killTree(*started, QStringLiteral("ollama"));
}

LmStudioInstallerHere::LmStudioInstallerHere(ProcessRunner runner, QProcessEnvironment environment, QString address)
    : InstallerUnavailableHere(providerPresetById(QStringLiteral("lmstudio")).label, std::move(address)),
      runner_(runner),
      environment_(std::move(environment)) {}

QCoro::Task<bool> LmStudioInstallerHere::isInstalled() { co_return findLmsCli(environment_).has_value(); }

QCoro::Task<> LmStudioInstallerHere::startService(QString, std::optional<int> port, const CancelScope& scope) {
  const std::optional<QString> lms = findLmsCli(environment_);
  if (!lms) throw InstallFailed(lmsNotSetUpText());
  QStringList arguments{QStringLiteral("server"), QStringLiteral("start")};
  // Port 9000 gives "server start -p 9000"; without a port the option is left out.
  if (port) arguments << QStringLiteral("-p") << QString::number(*port);
  const ProcessOutcome outcome = co_await runner_.runCancellable(*lms, arguments, scope);
  // Whether the server came up is for the polls to tell.
  if (outcome.exitCode != 0)
    Log::warn(QStringLiteral("[provision] the start command failed"),
              {IdLogField(QStringLiteral("runtime"), QStringLiteral("lmstudio")), CountLogField(QStringLiteral("exit"), outcome.exitCode)});
}

// Handing out the same object each time matters: the Ollama installer holds the id of the server
// it started, and a new one would have nothing to end.
std::shared_ptr<SetupInstaller> SetupInstallers::installerFor(const QString& providerId) {
  if (providerId == QLatin1String("lmstudio")) {
    if (!lmStudio_) lmStudio_ = std::make_shared<LmStudioInstallerHere>();
    return lmStudio_;
  }
  if (!ollama_) ollama_ = std::make_shared<OllamaInstallerHere>();
  return ollama_;
}

} // namespace corvane::runtimes
