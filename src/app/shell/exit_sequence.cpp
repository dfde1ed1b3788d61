#include "app/shell/exit_sequence.h"

#include "app/log/log.h"
#include "platform/window_manager.h"
#include "runtimes/app_closing.h"
#include "runtimes/exit_unload.h"

namespace corvane {

ExitSequence::ExitSequence(WindowManager& windowManager, AppClosingState& closing, ExitModelUnloader& unloader,
                           NextFrame nextFrame, EndDownloads endDownloads)
    : windowManager_(windowManager),
      closing_(closing),
      unloader_(unloader),
      nextFrame_(std::move(nextFrame)),
      endDownloads_(std::move(endDownloads)) {}

void ExitSequence::logPhase(const char* phase) const {
  Log::debug(QStringLiteral("[exit] phase done"),
             {IdLogField(QStringLiteral("phase"), QString::fromLatin1(phase)),
              DurationLogField(QStringLiteral("took"), std::chrono::steady_clock::now() - *closingSince_)});
  Log::flush();
}

QCoro::Task<> ExitSequence::onCloseRequested() {
  if (closingSince_) co_return;
  closingSince_ = std::chrono::steady_clock::now();
  logPhase("closing");

  closing_.markAppClosing();
  co_await nextFrame_();
  logPhase("painted");

  // Neither a runtime that does not answer nor a window that will not hide may keep the
  // process alive: their failures are passed over and the window goes in any case.
  try {
    co_await unloader_.unloadModelsOnExit();
  } catch (...) {
  }
  logPhase("unloaded");

  try {
    if (endDownloads_) endDownloads_();
  } catch (...) {
  }

  try {
    windowManager_.hide();
    co_await nextFrame_();
  } catch (...) {
  }
  logPhase("hidden");

  windowManager_.destroy();
}

} // namespace corvane
