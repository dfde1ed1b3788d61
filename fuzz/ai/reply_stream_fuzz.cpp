// A streamed model reply from the network: the first byte picks the dialect and the tools flag,
// the second where the bytes are cut into two pieces; the rest goes through the line splitter
// into the decoder, as a streamed attempt reads it.
#include "ai/providers/reply_decoder.h"
#include "ai/providers/stream_line_splitter.h"
#include "app/log/app_error.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const QByteArrayView body(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
  corvane::ReplyDecoderSetup setup;
  setup.format = static_cast<corvane::ReplyFormat>(data[0] % 3);
  setup.toolsOffered = (data[0] & 4) != 0;
  corvane::ReplyDecoder decoder(setup);
  corvane::StreamLineSplitter splitter;
  const qsizetype cut = body.isEmpty() ? 0 : qsizetype(data[1]) % (body.size() + 1);
  try {
    for (const QByteArrayView piece : {body.first(cut), body.sliced(cut)}) {
      for (const QString& line : splitter.push(piece)) {
        if (decoder.ended()) break;
        (void)decoder.line(line);
      }
    }
    for (const QString& line : splitter.finish()) {
      if (decoder.ended()) break;
      (void)decoder.line(line);
    }
    decoder.finish();
  } catch (const corvane::AppError&) {
    // The reply ends with that failure, which the translator shows.
  }
  return 0;
}
