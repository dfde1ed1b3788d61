/*
 * Buffers incoming bytes and hands them out line by line. Both append forms check the length of
 * the unfinished line and then store the piece; takeLine finds the next line feed and moves read_
 * past it, and the public readers differ in whether they decode or only check the result.
 * Handed-out lines stay in the buffer until a later call drops them, which is why a byte view
 * lasts only so long.
 */
#include "ai/providers/stream_line_splitter.h"

#include "ai/providers/ai_errors.h"
#include "app/log/errors.h"

#include <QStringDecoder>
#include <algorithm>
#include <QUtf8StringView>

namespace corvane {

namespace {

// `bytes` is a whole line, so it never ends inside a character.
QString decodeWhole(QByteArrayView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(bytes);
  // The error state is meaningful only after the conversion into text above has run.
  if (decoder.hasError()) throw FormatException(QStringLiteral("The reply is not valid UTF-8."));
  return text;
}

} // namespace

void StreamLineSplitter::checkPartial(QByteArrayView bytes) {
  const qsizetype lastFeed = bytes.lastIndexOf('\n');
  // With 10 bytes pending, a piece of 5 without a line feed makes 15, while "ab\ncd" makes 2,
  // since only "cd" is unfinished.
  partialBytes_ = lastFeed < 0 ? partialBytes_ + bytes.size() : bytes.size() - lastFeed - 1;
  if (partialBytes_ > kMaxPartialLineBytes) throw ReplyTooLarge(kMaxPartialLineBytes);
}

void StreamLineSplitter::append(QByteArrayView bytes) {
  // Checked before storing, so a piece that breaks the limit never enters the buffer.
  checkPartial(bytes);
  if (read_ == pending_.size()) {
    pending_.clear();
    read_ = 0;
    scanned_ = 0;
  }
  pending_.append(bytes);
}

void StreamLineSplitter::append(const QByteArray& bytes) {
  if (read_ != pending_.size()) return append(QByteArrayView(bytes));
  checkPartial(bytes);
  pending_ = bytes;  // nothing unfinished is held: the piece is shared rather than copied
  read_ = 0;
  scanned_ = 0;
}

std::optional<QByteArrayView> StreamLineSplitter::takeLine() {
  // A long line arriving in many pieces is searched once, not once per piece.
  const qsizetype feed = pending_.indexOf('\n', std::max(read_, scanned_));
  if (feed < 0) {
    pending_.remove(0, read_);  // keep only the unfinished line
    read_ = 0;
    // The next search starts here: with "ab" held, appending "c\n" searches from index 2 and still
    // returns "abc".
    scanned_ = pending_.size();
    return std::nullopt;
  }
  const QByteArrayView line = QByteArrayView(pending_).sliced(read_, feed - read_);
  read_ = feed + 1;
  scanned_ = read_;
  return line;
}

std::optional<QByteArrayView> StreamLineSplitter::nextLineBytes() {
  const std::optional<QByteArrayView> line = takeLine();
  // takeLine has already moved on, so a malformed line is consumed even though it throws.
  if (line && !QUtf8StringView(*line).isValidUtf8()) throw FormatException(QStringLiteral("The reply is not valid UTF-8."));
  return line;
}

std::optional<QString> StreamLineSplitter::nextLine() {
  const std::optional<QByteArrayView> line = takeLine();
  if (!line) return std::nullopt;
  return decodeWhole(*line);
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
  // The last nextLine cut pending_ down to the unfinished line and set read_ to 0, so what is left
  // here is exactly that rest.
  if (pending_.isEmpty()) return lines;
  lines << decodeWhole(pending_);
  pending_.clear();
  scanned_ = 0;
  partialBytes_ = 0;
  return lines;
}

} // namespace corvane
