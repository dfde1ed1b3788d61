/*
 * Turns the bytes of a corpus file into JSON, refusing them at the first check that fails.
 * decodeAndVerify limits the size, unpacks through gunzip when the name calls for it, compares the
 * digest, limits the nesting and only then parses, so the parser never sees content that failed an
 * earlier check. decodeAndVerifyAsync runs the same steps and only chooses the thread. No state is
 * kept between calls.
 */
#include "articles/corpus/decode_and_verify.h"

#include "app/log/json_depth.h"
#include "articles/corpus/corpus_failure_report.h"
#include "storage/store/run_on_worker.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>

namespace corvane {

std::optional<QByteArray> gunzip(const QByteArray& bytes, qint64 ceiling, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  z_stream stream{};
  // 16 + MAX_WBITS makes zlib accept the gzip wrapper only, so raw deflate or zlib data ends in
  // none.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = uInt(bytes.size());
  QByteArray out;
  // The gzip trailer's size (modulo 2^32) is only a hint, never trusted past the ceiling.
  if (bytes.size() >= 18) {
    const auto* tail = reinterpret_cast<const uchar*>(bytes.constData() + bytes.size() - 4);
    const qint64 hinted = qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
    // Reserves the least of the hint, the ceiling and 64 times the packed size: a 1,000-byte file
    // that claims 4 GB reserves 64,000 bytes at most. A wrong hint costs only a reallocation or
    // spare memory, since the loop below counts what is really produced.
    out.reserve(qsizetype(std::min(hinted, std::min<qint64>(ceiling, bytes.size() * 64LL))));
  }
  char buffer[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
    // Tested before the append, so `out` never grows past the ceiling; exactly the ceiling is
    // still accepted.
    if (out.size() + produced > ceiling) {
      if (tooLarge) *tooLarge = true;
      status = Z_DATA_ERROR;
      break;
    }
    out.append(buffer, produced);
    // A full output buffer may mean that more output is pending, so only an unfilled one with no
    // input left ends the loop here.
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) status = Z_BUF_ERROR;  // truncated
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

nlohmann::json decodeAndVerify(const QString& name, const QByteArray& bytes, bool verify, qint64 ceiling) {
  if (bytes.size() > ceiling) raiseCorpusFailure(CorpusFailure::integrity, QStringLiteral("verify"));
  QByteArray plain = bytes;
  if (name.endsWith(QLatin1String(".gz"))) {
    std::optional<QByteArray> unpacked = gunzip(bytes, ceiling);
    if (!unpacked) raiseCorpusFailure(CorpusFailure::integrity, QStringLiteral("verify"));
    plain = std::move(*unpacked);
  }
  if (verify) {
    static const QRegularExpression digestPattern(QStringLiteral("\\.([0-9a-f]{12})\\.json(?:\\.gz)?$"));
    const QRegularExpressionMatch match = digestPattern.match(name);
    // The digest is taken over the unpacked bytes, so a file has the same one with or without
    // ".gz". With `verify` set, a name that holds no digest fails just like a wrong one.
    const QByteArray actual = QCryptographicHash::hash(plain, QCryptographicHash::Sha256).toHex().left(12);
    if (!match.hasMatch() || match.captured(1).toLatin1() != actual)
      raiseCorpusFailure(CorpusFailure::integrity, QStringLiteral("verify"));
  }
  const std::string_view text(plain.constData(), size_t(plain.size()));
  // nlohmann's copy and destruction recurse once per level: refuse deep nesting before parsing.
  if (jsonTooDeepAt(text) >= 0) raiseCorpusFailure(CorpusFailure::format, QStringLiteral("decode"));
  // nlohmann's lexer rejects malformed UTF-8 inside strings and every byte outside them that is
  // not JSON, which makes this the strict UTF-8 decode too.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) raiseCorpusFailure(CorpusFailure::format, QStringLiteral("decode"));
  return value;
}

QCoro::Task<nlohmann::json> decodeAndVerifyAsync(QString name, QByteArray bytes, bool verify, qint64 ceiling) {
  // The size compared is the packed one: 16,383 bytes are decoded in place, 16,384 go to the
  // worker.
  if (bytes.size() < kCorpusWorkerThreshold) co_return decodeAndVerify(name, bytes, verify, ceiling);
  // The lambda owns the name and the bytes, so the worker reads nothing that belongs to this
  // coroutine's frame.
  QCoro::Task<nlohmann::json> work = runOnWorker(
      [name = std::move(name), bytes = std::move(bytes), verify, ceiling] { return decodeAndVerify(name, bytes, verify, ceiling); });
  co_return co_await work;
}

} // namespace corvane
