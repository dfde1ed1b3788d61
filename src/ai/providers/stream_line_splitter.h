#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace corvane {

// Cuts a reply's bytes into text lines as they arrive. Only complete lines are decoded, so a
// piece that ends inside a line, or inside a multi-byte character, waits for the rest. Lines keep
// their carriage returns; empty lines are kept.
class StreamLineSplitter {
 public:
  static constexpr qsizetype kMaxPartialLineBytes = 4 * 1024 * 1024;

  // The lines completed by `bytes`. Throws FormatException for malformed UTF-8 and ReplyTooLarge
  // when the unfinished line grows past the limit.
  QStringList push(QByteArrayView bytes);
  // The unfinished rest as a last line, when there is one.
  QStringList finish();

 private:
  QByteArray partial_;
};

} // namespace corvane
