/*
 * Copies the arguments as raw bytes, decoding each only to test it.
 */
#include "runner/command_line.h"

#include <QStringDecoder>

namespace corvane {

QList<QByteArray> commandLineArgumentsUtf8(int argc, const char* const* argv) {
  QList<QByteArray> arguments;
  for (int i = 1; i < argc; ++i) {
    const QByteArray raw(argv[i]);
    // A new decoder for each argument, so an error in one does not mark the next.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(raw);
    arguments << (decoder.hasError() ? QByteArray() : raw);
  }
  return arguments;
}

} // namespace corvane
