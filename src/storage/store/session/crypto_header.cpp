/*
 * Turns the key derivation settings and the verification token into JSON text and back, and keeps
 * that text in a file. Parsing is strict and reports bad input as FormatException, while
 * readCryptoHeader() catches whatever goes wrong, logs it and returns none.
 */
#include "storage/store/session/crypto_header.h"

#include "app/log/errors.h"
#include "app/log/json_depth.h"
#include "app/log/log.h"
#include "storage/store/file_writes.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

// Decoding stops at the first invalid character instead of skipping it, so a damaged salt or token
// is reported and not silently shortened.
QByteArray fromBase64(const Json& object, const char* member) {
  const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(object.at(member).get<std::string>()),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw FormatException(QStringLiteral("key header member is not base64: ") + QLatin1String(member));
  return *decoded;
}

// The range is checked before narrowing: 4294967295 passes, while 4294967296 is refused instead of
// wrapping to 0. A value written as 3.0 is refused too, as it parses as a floating-point number.
quint32 costValue(const Json& object, const char* member) {
  const Json& value = object.at(member);
  if (!value.is_number_integer() || value.get<qint64>() < 0 || value.get<qint64>() > std::numeric_limits<quint32>::max())
    throw FormatException(QStringLiteral("key header member is not a whole number: ") + QLatin1String(member));
  return value.get<quint32>();
}

} // namespace

QByteArray cryptoHeaderJson(const CryptoHeader& header) {
  // The ordered JSON type writes members in the order they are assigned here.
  Json json;
  json["version"] = 1;
  json["kdf"] = "argon2id";
  json["salt"] = base64(header.salt);
  json["memoryKiB"] = header.cost.memoryKiB;
  json["iterations"] = header.cost.iterations;
  json["parallelism"] = header.cost.parallelism;
  json["verifyNonce"] = base64(header.verifyNonce);
  json["verifyCipher"] = base64(header.verifyCipher);
  json["usesKeyFile"] = header.usesKeyFile;
  return QByteArray::fromStdString(json.dump(2));
}

CryptoHeader parseCryptoHeader(const QByteArray& text) {
  // Checked before parsing, so the parser is not run on text nested too deeply.
  requireJsonDepth(std::string_view(text.constData(), size_t(text.size())), QStringLiteral("key header"));
  try {
    const Json json = Json::parse(text.toStdString());
    if (!json.is_object()) throw FormatException(QStringLiteral("key header is not a JSON object"));
    CryptoHeader header;
    header.salt = fromBase64(json, "salt");
    header.cost = {costValue(json, "memoryKiB"), costValue(json, "iterations"), costValue(json, "parallelism")};
    header.verifyNonce = fromBase64(json, "verifyNonce");
    header.verifyCipher = fromBase64(json, "verifyCipher");
    // An absent or null member leaves the default false; any other value that is not a boolean
    // ends in the last handler below.
    if (const auto it = json.find("usesKeyFile"); it != json.end() && !it->is_null()) header.usesKeyFile = it->get<bool>();
    return header;
  } catch (const nlohmann::json::parse_error& error) {
    // parse_error derives from the exception type caught next, so it has to be handled first to
    // keep the byte position. The FormatExceptions thrown above match neither handler and leave
    // with their own message.
    throw FormatException(QStringLiteral("key header is not JSON"), qint64(error.byte));
  } catch (const nlohmann::json::exception&) {
    throw FormatException(QStringLiteral("key header lacks a member or holds one of the wrong kind"));
  }
}

std::optional<CryptoHeader> readCryptoHeader(const QString& path) {
  QFile file(path);
  if (!file.exists()) return std::nullopt;
  try {
    // Thrown only to reach the handler below, so a file that cannot be opened is logged in the
    // same way as one that cannot be parsed.
    if (!file.open(QIODevice::ReadOnly)) throw FileSystemException(ErrorKind::FileSystem, QStringLiteral("key header could not be opened"));
    return parseCryptoHeader(file.readAll());
  } catch (...) {
    Log::error(QStringLiteral("[crypto] key header unreadable"), {}, std::current_exception());
    return std::nullopt;
  }
}

void writeCryptoHeader(const QString& path, const CryptoHeader& header) { writeFileWhole(path, cryptoHeaderJson(header)); }

bool headerUsesKeyFile(const QString& path) {
  const auto header = readCryptoHeader(path);
  return header && header->usesKeyFile;
}

} // namespace corvane
