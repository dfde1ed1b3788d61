#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

namespace corvane {

// No real article data file comes near this; a body or an unpacked file past it is refused.
inline constexpr qint64 kCorpusFileCeiling = 256LL * 1024 * 1024;
// Files at least this large are unpacked, hashed and parsed off the UI thread.
inline constexpr qsizetype kCorpusWorkerThreshold = 16384;

// The unpacked bytes of a gzip stream, or none when they are not gzip or grow past `ceiling`
// (`tooLarge` says which).
std::optional<QByteArray> gunzip(const QByteArray& bytes, qint64 ceiling, bool* tooLarge = nullptr);

// The JSON value of a cached or downloaded file: unpacked when its name ends in ".gz", its content
// checked against the 12-digit SHA-256 prefix in its name when `verify` is set, then read as strict
// UTF-8 JSON. Raises `integrity` at "verify" or `format` at "decode".
nlohmann::json decodeAndVerify(const QString& name, const QByteArray& bytes, bool verify,
                               qint64 ceiling = kCorpusFileCeiling);

// The same, on a worker thread when the file is large enough to stall the UI.
QCoro::Task<nlohmann::json> decodeAndVerifyAsync(QString name, QByteArray bytes, bool verify,
                                                 qint64 ceiling = kCorpusFileCeiling);

} // namespace corvane
