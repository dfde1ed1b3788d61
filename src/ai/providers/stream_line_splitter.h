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
  // append, then every line it completed.
  QStringList push(QByteArrayView bytes);
  // The unfinished rest as a last line, when there is one.
  QStringList finish();

 private:
  void checkPartial(QByteArrayView bytes);

  QByteArray pending_;
  qsizetype read_ = 0;         // bytes of pending_ already handed out as lines
  qsizetype partialBytes_ = 0;  // bytes after the last line feed
};

} // namespace corvane
