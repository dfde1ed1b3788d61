#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <optional>

namespace corvane {

// Cuts a reply's bytes into text lines as they arrive. Only complete lines are decoded, so a
// piece that ends inside a line, or inside a multi-byte character, waits for the rest. Lines keep
// their carriage returns; empty lines are kept.
class StreamLineSplitter {
 public:
  static constexpr qsizetype kMaxPartialLineBytes = 4 * 1024 * 1024;

  // Takes more bytes. Throws ReplyTooLarge when the unfinished line grows past the limit.
  void append(QByteArrayView bytes);
  void append(const QByteArray& bytes);
  // The next complete line, decoded one at a time so that the first line of a large piece is
  // ready before the rest is read. Throws FormatException for malformed UTF-8.
  std::optional<QString> nextLine();
  // The same undecoded, for a reader that parses the bytes itself: checked to be UTF-8, and
  // valid until the next call.
  std::optional<QByteArrayView> nextLineBytes();
  // append, then every line it completed.
  QStringList push(QByteArrayView bytes);
  // The unfinished rest as a last line, when there is one.
  QStringList finish();

 private:
  void checkPartial(QByteArrayView bytes);
  std::optional<QByteArrayView> takeLine();

  QByteArray pending_;
  qsizetype read_ = 0;         // bytes of pending_ already handed out as lines
  qsizetype scanned_ = 0;      // pending_ holds no line feed from read_ up to here
  qsizetype partialBytes_ = 0;  // bytes after the last line feed
};

} // namespace corvane
