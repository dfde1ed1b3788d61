/*
 * Captures the calling thread's return addresses with backtrace and turns each into a line of
 * text. describeFrame asks dladdr for the nearest symbol and falls back to module and offset, or
 * to the bare address.
 */
#include "app/log/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace corvane {

namespace {

QString describeFrame(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return QStringLiteral("?+0x%1").arg(reinterpret_cast<quintptr>(address), 0, 16);
  if (info.dli_sname == nullptr) {
    // Hidden symbols are not in the dynamic table: the module and offset still resolve with
    // addr2line against the shipped binary.
    const QString module = info.dli_fname ? QString::fromLocal8Bit(info.dli_fname).section('/', -1) : QStringLiteral("?");
    const auto offset = reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_fbase);
    return QStringLiteral("%1+0x%2").arg(module, QString::number(offset, 16));
  }
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter. For a plain C name
  // it reports an error, and the raw symbol is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status),
                                                   std::free);
  const QString name = status == 0 && demangled ? QString::fromUtf8(demangled.get()) : QString::fromUtf8(info.dli_sname);
  const auto offset = reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_saddr);
  return QStringLiteral("%1+0x%2").arg(name, QString::number(offset, 16));
}

} // namespace

QString captureStackTrace(int skipFrames) {
  constexpr int kMaxFrames = 64;
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  QString text;
  int shown = 0;
  // Frame 0 is this function, so the loop starts at 1; skipFrames = 1 drops the direct caller too.
  // Beyond 64 frames the outermost are lost.
  for (int i = 1 + skipFrames; i < count; ++i) {
    if (!text.isEmpty()) text += u'\n';
    text += QStringLiteral("#%1 ").arg(shown++) + describeFrame(frames[i]);
  }
  return text;
}

} // namespace corvane
