#pragma once

#include "runtimes/process/process_runner.h"
#include "runtimes/setup/setup_installer.h"

#include <QProcessEnvironment>

#include <memory>
#include <optional>

namespace corvane::runtimes {

// Where the user gets a runtime that this build cannot install by itself.
struct InstallerAddresses {
  QString ollama = QStringLiteral("https://ollama.com/download");
  QString lmStudio = QStringLiteral("https://lmstudio.ai/download");
};

// The installers of this platform: they find a runtime's tool but install nothing, telling the
// user where to get it. Nothing downloaded is ever run.
class InstallerUnavailableHere : public SetupInstaller {
 public:
  InstallerUnavailableHere(QString label, QString address) : label_(std::move(label)), address_(std::move(address)) {}
  bool countsReachableAsInstalled() const override { return true; }
  QCoro::AsyncGenerator<InstallProgress> install(CancelScope& scope) override;

 private:
  QString label_;
  QString address_;
};

// Ollama's "ollama" on PATH; its server is "ollama serve", a lasting program listening where
// OLLAMA_HOST says.
class OllamaInstallerHere : public InstallerUnavailableHere {
 public:
  explicit OllamaInstallerHere(ProcessRunner runner = ProcessRunner(), QString address = InstallerAddresses().ollama);
  QCoro::Task<bool> isInstalled() override;
  QCoro::Task<> startService(QString endpoint, std::optional<int> port, const CancelScope& scope) override;
  QCoro::Task<> endStartedService() override;

 private:
  ProcessRunner runner_;
  std::optional<qint64> started_;
};

// LM Studio's command-line tool; its server is "lms server start".
class LmStudioInstallerHere : public InstallerUnavailableHere {
 public:
  explicit LmStudioInstallerHere(ProcessRunner runner = ProcessRunner(),
                                 QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                                 QString address = InstallerAddresses().lmStudio);
  QCoro::Task<bool> isInstalled() override;
  QCoro::Task<> startService(QString endpoint, std::optional<int> port, const CancelScope& scope) override;

 private:
  ProcessRunner runner_;
  QProcessEnvironment environment_;
};

// "lmstudio" gives LM Studio's installer, every other id Ollama's; each made once.
class SetupInstallers {
 public:
  std::shared_ptr<SetupInstaller> installerFor(const QString& providerId);

 private:
  std::shared_ptr<SetupInstaller> ollama_;
  std::shared_ptr<SetupInstaller> lmStudio_;
};

} // namespace corvane::runtimes
