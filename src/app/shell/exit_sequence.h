#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

class AppClosingState;
class ExitModelUnloader;
class WindowManager;

// The orderly exit once the user closes the main window: show the closing state, give back the
// local models, end the model downloads this application runs, hide the window, then destroy it. Each phase is logged with the time since the
// close request. Runs at most once.
class ExitSequence {
 public:
  using NextFrame = std::function<QCoro::Task<>()>;
  using EndDownloads = std::function<void()>;

  ExitSequence(WindowManager& windowManager, AppClosingState& closing, ExitModelUnloader& unloader, NextFrame nextFrame,
               EndDownloads endDownloads = {});

  bool isClosing() const { return closingSince_.has_value(); }
  // Returns when the window has been destroyed; a request while it runs returns at once.
  QCoro::Task<> onCloseRequested();

 private:
  void logPhase(const char* phase) const;

  WindowManager& windowManager_;
  AppClosingState& closing_;
  ExitModelUnloader& unloader_;
  NextFrame nextFrame_;
  EndDownloads endDownloads_;
  std::optional<std::chrono::steady_clock::time_point> closingSince_;
};

} // namespace corvane
