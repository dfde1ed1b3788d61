// What an LM Studio server or its command-line tool hands back: the model list, socket frames
// (one a line) matched to the replies a session waits for, and console output in chunks whose
// sizes the first byte chooses. Nothing crashes; a run gives nothing after
// its error, a step fits its 80 characters, and progress always has a total above zero.
#include "runtimes/lm_studio_inventory.h"
#include "runtimes/lms_output_parser.h"
#include "runtimes/socket_inbox.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  if (const auto entries = corvane::runtimes::readLmStudioInventory(body)) {
    (void)corvane::runtimes::residentIdsIn(*entries);
    (void)corvane::runtimes::loadedNameIn(*entries, QStringLiteral("a/b:c"));
  }
  {
    corvane::runtimes::SocketInbox inbox;
    for (const QByteArray& frame : body.split('\n')) inbox.receive(frame);
    inbox.close();
  }
  if (size == 0) return 0;
  const qsizetype chunk = qsizetype(data[0] % 64) + 1;
  const QString output = QString::fromUtf8(body.mid(1));
  corvane::runtimes::LmsOutputParser parser;
  bool ended = false;
  for (qsizetype at = 0; at < output.size(); at += chunk) {
    for (const auto& event : parser.feed(QStringView(output).mid(at, chunk))) {
      if (ended || event.step.size() > 80) __builtin_trap();
      if (event.bytesTotal && *event.bytesTotal <= 0) __builtin_trap();
      ended = !event.error.isEmpty();
    }
  }
  return 0;
}
