#include "platform/keychain_secure_storage.h"

#include "app/log/errors.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace corvane {

namespace {

// Waits for a started job; the job is owned here so it outlives the wait even when the caller's
// coroutine is the last owner of anything else.
QCoro::Task<> finish(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  job.start();
  co_await qCoro(&job, &QKeychain::Job::finished);
}

[[noreturn]] void raise(const QKeychain::Job& job) {
  const QString code = QString::number(int(job.error()));
  if (job.error() == QKeychain::NoBackendAvailable)
    throw MissingPluginException(QStringLiteral("no secure credential store is available"));
  // QtKeychain's texts describe the failing service call; they never carry the stored value.
  throw PlatformException(code, job.errorString());
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : service_(std::move(service)) {}

QCoro::Task<bool> KeychainSecureStorage::isAvailable() {
  // A read of an entry that is never written answers "not found" from a working store and
  // "no backend" (or another failure) from a missing or refusing one.
  QKeychain::ReadPasswordJob job(service_);
  job.setKey(QStringLiteral("corvane_availability_probe"));
  co_await finish(job);
  co_return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

QCoro::Task<std::optional<QByteArray>> KeychainSecureStorage::read(QString key) {
  QKeychain::ReadPasswordJob job(service_);
  job.setKey(key);
  co_await finish(job);
  if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job.error() != QKeychain::NoError) raise(job);
  co_return job.binaryData();
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QByteArray value) {
  QKeychain::WritePasswordJob job(service_);
  job.setKey(key);
  job.setBinaryData(value);
  co_await finish(job);
  if (job.error() != QKeychain::NoError) raise(job);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key) {
  QKeychain::DeletePasswordJob job(service_);
  job.setKey(key);
  co_await finish(job);
  if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) raise(job);
}

} // namespace corvane
