#include "ai/providers/stream_line_splitter.h"

#include "ai/providers/ai_errors.h"
#include "app/log/errors.h"

#include <QStringDecoder>

namespace corvane {

namespace {

// `bytes` holds whole lines only, so it never ends inside a character.
QString decodeWhole(QByteArrayView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(bytes);
  if (decoder.hasError()) throw FormatException(QStringLiteral("The reply is not valid UTF-8."));
  return text;
}

} // namespace

QStringList StreamLineSplitter::push(QByteArrayView bytes) {
  const qsizetype lastFeed = bytes.lastIndexOf('\n');
  if (lastFeed < 0) {
    if (partial_.size() + bytes.size() > kMaxPartialLineBytes) throw ReplyTooLarge(kMaxPartialLineBytes);
    partial_.append(bytes);
    return {};
  }
  partial_.append(bytes.first(lastFeed));
  const QString complete = decodeWhole(partial_);
  partial_ = bytes.sliced(lastFeed + 1).toByteArray();
  if (partial_.size() > kMaxPartialLineBytes) throw ReplyTooLarge(kMaxPartialLineBytes);
  return complete.split(u'\n');
}

QStringList StreamLineSplitter::finish() {
  if (partial_.isEmpty()) return {};
  const QString rest = decodeWhole(partial_);
  partial_.clear();
  return {rest};
}

} // namespace corvane
