/*
 * Holds the home screen and takes over the closing of the window: the window is told not to close
 * by itself, and a close request starts the exit sequence, which is given nextFrame() as its way
 * to get a frame on screen between phases.
 */
#include "app/ui/application_shell.h"

#include "app/log/fire_and_forget.h"
#include "platform/window_manager.h"

#include <QCoroTimer>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

ApplicationShell::ApplicationShell(WindowManager& windowManager, AppClosingState& closing, ExitModelUnloader& unloader,
                                   QWidget* homeScreen, ExitSequence::EndDownloads endDownloads, QWidget* parent)
    : QWidget(parent), windowManager_(windowManager) {
  setObjectName(QStringLiteral("application_shell"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (homeScreen) layout->addWidget(homeScreen);
  exit_ = std::make_unique<ExitSequence>(windowManager, closing, unloader, [this] { return nextFrame(); }, std::move(endDownloads));
  // Done only once exit_ exists, because the close listener connected next dereferences it.
  windowManager_.setPreventClose(true);
  closeListener_ = connect(&windowManager_, &WindowManager::closeRequested, this,
                           [this] { fireAndForget(exit_->onCloseRequested()); });
}

ApplicationShell::~ApplicationShell() {
  disconnect(closeListener_);
  // With no exit under way the window gets its normal close back; during an exit the setting is
  // left alone.
  if (!exit_->isClosing()) windowManager_.setPreventClose(false);
}

QCoro::Task<> ApplicationShell::nextFrame() {
  // Paint now, then let the event loop turn once so the frame reaches the screen before the
  // next phase starts.
  if (auto* top = window()) top->repaint();
  QTimer turn;
  turn.setSingleShot(true);
  turn.start(0);
  co_await turn;
}

} // namespace corvane
