// The store's two files that carry no content digest: the dataset descriptor and the core files
// of a dataset version.
#include "articles/corpus/corpus_failure_report.h"
#include "articles/corpus/corpus_store.h"

#include "app/log/log.h"

#include <QFile>
#include <QRegularExpression>

namespace corvane {

namespace {

const QString kDescriptorName = QStringLiteral("dataset.json");

// A version that is not text is given as its JSON form, so the number 7 becomes "7".
std::optional<QString> versionOf(const nlohmann::json& descriptor) {
  const auto version = descriptor.find("version");
  if (version == descriptor.end()) return std::nullopt;
  return QString::fromStdString(version->is_string() ? version->get<std::string>() : version->dump());
}

} // namespace

// Replaces the whole status, time included, before telling listeners, so they read the new one.
void CorpusStore::noteDatasetStatus(std::optional<QString> version, std::optional<CorpusFailure> failure) {
  lastDatasetStatus_ = DatasetStatus{QDateTime::currentDateTime(), std::move(version), failure};
  announceChange();
}

void CorpusStore::noteDatasetTooNew() {
  // Keeps the version last seen, so the status can still name it beside the failure.
  noteDatasetStatus(lastDatasetStatus_ ? lastDatasetStatus_->version : std::nullopt, CorpusFailure::tooNew);
}

// Tries the network first and uses the stored copy when that fails, the reverse of fetchOrCache.
QCoro::Task<nlohmann::json> CorpusStore::loadDescriptor() {
  const auto self = shared_from_this();
  gate(true);
  std::optional<CorpusException> failure;
  try {
    QCoro::Task<QByteArray> downloading = download(kDescriptorName);
    const QByteArray bytes = co_await downloading;
    QCoro::Task<nlohmann::json> decoding = decodeAndVerifyAsync(kDescriptorName, bytes, false, options_.fileCeiling);
    nlohmann::json descriptor = co_await decoding;
    if (!descriptor.is_object()) raiseCorpusFailure(CorpusFailure::format, QStringLiteral("descriptor"));
    // Written only once the bytes have decoded to an object, so a bad reply leaves the last copy
    // in place. If the write fails, the new descriptor is still returned.
    writeAtomically(kDescriptorName, bytes);
    noteDatasetStatus(versionOf(descriptor), std::nullopt);
    QCoro::Task<> recording = recordUse();
    co_await recording;
    co_return descriptor;
  } catch (const CorpusException& error) {
    if (error.failure() == CorpusFailure::disabled || error.failure() == CorpusFailure::notUsedYet) throw;
    failure = error;
  }
  // Noted before the fallback, so the throws below leave the failure in the status. If the stored
  // copy can be read, a second note adds its version to the same failure.
  noteDatasetStatus(std::nullopt, failure->failure());
  const QString stored = cacheFolder() + u'/' + kDescriptorName;
  if (failure->failure() == CorpusFailure::cancelled || !QFile::exists(stored)) throw *failure;
  Log::warn(QStringLiteral("[corpus] dataset.json unavailable, using the last copy"), {EnumLogField("reason", failure->failure())});
  QFile file(stored);
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  nlohmann::json descriptor;
  try {
    descriptor = decodeAndVerify(kDescriptorName, bytes, false, options_.fileCeiling);
  } catch (const CorpusException&) {
  }
  // Also reached when the copy could not be opened or decoded, as the descriptor is then still
  // null. Removing it lets the next failed download report its own reason.
  if (!descriptor.is_object()) {
    QFile::remove(stored);
    raiseCorpusFailure(CorpusFailure::format, QStringLiteral("descriptor"));
  }
  noteDatasetStatus(versionOf(descriptor), failure->failure());
  co_return descriptor;
}

QCoro::Task<nlohmann::json> CorpusStore::fetchCoreFile(QString version, QString name) {
  const auto self = shared_from_this();
  gate(true);
  static const QRegularExpression versionPattern(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$"));
  static const QRegularExpression namePattern(QStringLiteral("^[A-Za-z0-9_-]+(/[A-Za-z0-9_.-]+)*\\.json$"));
  // The name pattern allows dots after the first folder, so "a/../b.json" would match it; the
  // parts are therefore compared one by one.
  const bool dotDot = QStringView(name).split(u'/').contains(u"..");
  if (!versionPattern.match(version).hasMatch() || !namePattern.match(name).hasMatch() || dotDot)
    raiseCorpusFailure(CorpusFailure::format, QStringLiteral("name"));
  // These names carry no digest, so verification is off. The version is part of the path, which
  // keeps the files of two versions apart in the cache.
  QCoro::Task<nlohmann::json> fetching = fetchOrCache(QStringLiteral("core/") + version + u'/' + name, false);
  nlohmann::json value = co_await fetching;
  QCoro::Task<> recording = recordUse();
  co_await recording;
  co_return value;
}

} // namespace corvane
