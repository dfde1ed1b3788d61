/*
 * Writes the share header as JSON and reads it back with checks. Reading goes from the algorithm
 * names to the salt, the member types and last the cost ranges, and the first failure decides the
 * error. Damaged values give ShareMalformedFile, while algorithms or costs beyond this build give
 * ShareUnsupportedFile. A missing member usually falls back to a default, but a missing salt is
 * refused.
 */
#include "sharing/share_header.h"

#include "sharing/share_errors.h"
#include "sharing/wire_json.h"
#include "storage/schema/date_time_text.h"

#include <QDate>
#include <QTime>

#include <optional>

namespace corvane {

namespace {

using nlohmann::json;

// Below this the salt cannot be what a sealer drew; Argon2 itself needs 8 bytes.
constexpr qsizetype kMinSaltBytes = 8;

[[noreturn]] void unreadable(const char* key) {
  throw ShareMalformedFile(QStringLiteral("the header value %1 cannot be read").arg(QLatin1String(key)));
}

// The fallback is for a missing member only; one of the wrong type throws.
QString textOr(const json& header, const char* key, const QString& fallback) {
  const json* value = memberOf(header, key);
  if (!value) return fallback;
  if (!value->is_string()) unreadable(key);
  return QString::fromStdString(value->get_ref<const std::string&>());
}

// An integer member as a signed value clamped into what the range checks need; a huge count
// reads as "above the range", a negative one as "below".
qint64 costOr(const json& header, const char* key, qint64 fallback) {
  const json* value = memberOf(header, key);
  if (!value) return fallback;
  // Cast directly, 18446744073709551615 would become -1 and look damaged; clamped to 2^40 it is
  // still far too large and is reported as too costly. The unsigned test comes first because
  // is_number_integer is true for unsigned numbers as well.
  if (value->is_number_unsigned()) return qint64(std::min<std::uint64_t>(value->get<std::uint64_t>(), 1ull << 40));
  if (value->is_number_integer()) return value->get<std::int64_t>();
  // Reached by text, booleans and also floats, so 3.0 is refused where 3 is read.
  unreadable(key);
}

QByteArray saltOf(const json& header) {
  const json* value = memberOf(header, "salt");
  if (!value || !value->is_string()) throw ShareMalformedFile(QStringLiteral("no salt"));
  const QByteArray text = QByteArray::fromStdString(value->get_ref<const std::string&>());
  // The option stops at foreign characters, and encoding the result again catches other spellings:
  // "AAAAAAAAAAA" without its padding stands for 8 bytes, but they encode to a text ending in "=",
  // so it is refused.
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  // Strict: standard alphabet with padding, exactly as the sealer writes it.
  if (!decoded || decoded.decoded.size() < kMinSaltBytes || decoded.decoded.toBase64() != text) unreadable("salt");
  return decoded.decoded;
}

// Midnight in local time, not UTC; used when createdAt is missing or can't be parsed.
QDateTime epochLocal() { return QDateTime(QDate(1970, 1, 1), QTime(0, 0)); }

} // namespace

nlohmann::ordered_json ShareHeader::toJson() const {
  nlohmann::ordered_json header;
  header["version"] = 1;
  header["kdf"] = kdf.toStdString();
  // Standard alphabet with padding, the one form saltOf accepts.
  header["salt"] = salt.toBase64().toStdString();
  header["memoryKiB"] = kdfParams.memoryKiB;
  header["iterations"] = kdfParams.iterations;
  header["parallelism"] = kdfParams.parallelism;
  header["cipher"] = cipher.toStdString();
  header["compression"] = compression.toStdString();
  header["usesKeyFile"] = usesKeyFile;
  header["scopeKind"] = scopeKind.toStdString();
  header["createdAt"] = isoDateTimeText(createdAt.toUTC()).toStdString();
  return header;
}

ShareHeader ShareHeader::fromJson(const nlohmann::json& header) {
  ShareHeader result;
  // A missing name keeps the default of the member. The names are judged before the salt and
  // costs, so a file with another algorithm is called unsupported even if its other values make no
  // sense here.
  result.kdf = textOr(header, "kdf", result.kdf);
  result.cipher = textOr(header, "cipher", result.cipher);
  result.compression = textOr(header, "compression", result.compression);
  if (result.kdf != QLatin1String("argon2id") || result.cipher != QLatin1String("aes-256-gcm") ||
      result.compression != QLatin1String("gzip"))
    throw ShareUnsupportedFile(QStringLiteral("this file uses %1/%2/%3, which this version of the app does not implement")
                                   .arg(result.kdf, result.cipher, result.compression));
  result.salt = saltOf(header);
  // The fallbacks differ on purpose in effect: missing iterations read as 0 and fail the lower
  // bound below, while missing parallelism reads as 1 and meets it.
  const qint64 memoryKiB = costOr(header, "memoryKiB", 0);
  const qint64 iterations = costOr(header, "iterations", 0);
  const qint64 parallelism = costOr(header, "parallelism", 1);
  if (const json* value = memberOf(header, "usesKeyFile")) {
    if (!value->is_boolean()) unreadable("usesKeyFile");
    result.usesKeyFile = value->get<bool>();
  }
  result.scopeKind = textOr(header, "scopeKind", result.scopeKind);
  const QString createdAt = textOr(header, "createdAt", {});
  // A date text that can't be parsed does not refuse the file, though a createdAt that is not text
  // does, through textOr.
  result.createdAt = parseIsoDateTime(createdAt).value_or(epochLocal());

  // Lower bounds come first, so a header with 0 iterations and a huge memory value counts as
  // damaged, not as too costly.
  if (memoryKiB < qint64(kShareMinMemoryKiB) || iterations < 1 || parallelism < 1)
    throw ShareMalformedFile(QStringLiteral("the key derivation settings are damaged"));
  if (memoryKiB > qint64(kShareMaxMemoryKiB) || iterations > qint64(kShareMaxIterations) ||
      parallelism > qint64(kShareMaxParallelism))
    throw ShareUnsupportedFile(
        QStringLiteral("this file asks for a costlier key derivation than this version of the app allows"));
  // Narrowing has to wait for the range checks: a memoryKiB of -1 would become 4294967295 here.
  result.kdfParams = {quint32(memoryKiB), quint32(iterations), quint32(parallelism)};
  return result;
}

} // namespace corvane
