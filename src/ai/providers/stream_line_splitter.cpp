#include "ai/providers/stream_line_splitter.h"

#include "ai/providers/ai_errors.h"
#include "app/log/errors.h"

#include <QStringDecoder>

namespace corvane {

namespace {

// `bytes` is a whole line, so it never ends inside a character.
QString decodeWhole(QByteArrayView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(bytes);
  if (decoder.hasError()) throw FormatException(QStringLiteral("The reply is not valid UTF-8."));
  return text;
}

} // namespace

void StreamLineSplitter::checkPartial(QByteArrayView bytes) {
  const qsizetype lastFeed = bytes.lastIndexOf('\n');
  partialBytes_ = lastFeed < 0 ? partialBytes_ + bytes.size() : bytes.size() - lastFeed - 1;
  if (partialBytes_ > kMaxPartialLineBytes) throw ReplyTooLarge(kMaxPartialLineBytes);
}

void StreamLineSplitter::append(QByteArrayView bytes) {
  checkPartial(bytes);
  if (read_ == pending_.size()) {
    pending_.clear();
    read_ = 0;
  }
  pending_.append(bytes);
}

void StreamLineSplitter::append(const QByteArray& bytes) {
  if (read_ != pending_.size()) return append(QByteArrayView(bytes));
  checkPartial(bytes);
  pending_ = bytes;  // nothing unfinished is held: the piece is shared rather than copied
  read_ = 0;
}

std::optional<QString> StreamLineSplitter::nextLine() {
  const qsizetype feed = pending_.indexOf('\n', read_);
  if (feed < 0) {
    pending_.remove(0, read_);  // keep only the unfinished line
    read_ = 0;
    return std::nullopt;
  }
  const QString line = decodeWhole(QByteArrayView(pending_).sliced(read_, feed - read_));
  read_ = feed + 1;
  return line;
}

QStringList StreamLineSplitter::push(QByteArrayView bytes) {
  append(bytes);
  QStringList lines;
  while (auto line = nextLine()) lines << *line;
  return lines;
}

QStringList StreamLineSplitter::finish() {
  QStringList lines;
  while (auto line = nextLine()) lines << *line;
  if (pending_.isEmpty()) return lines;
  lines << decodeWhole(pending_);
  pending_.clear();
  partialBytes_ = 0;
  return lines;
}

} // namespace corvane
