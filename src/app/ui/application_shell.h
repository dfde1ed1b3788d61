#pragma once

#include "app/shell/exit_sequence.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace corvane {

class AppClosingState;
class ExitModelUnloader;
class WindowManager;

// What the root shows once the database is unlocked: the home screen, and the orderly exit when
// the user closes the window. While the shell exists, a close request runs the exit sequence
// instead of closing the window at once.
class ApplicationShell : public QWidget {
  Q_OBJECT
 public:
  ApplicationShell(WindowManager& windowManager, AppClosingState& closing, ExitModelUnloader& unloader,
                   QWidget* homeScreen, ExitSequence::EndDownloads endDownloads = {}, QWidget* parent = nullptr);
  ~ApplicationShell() override;

  const ExitSequence& exitSequence() const { return *exit_; }

 private:
  QCoro::Task<> nextFrame();

  WindowManager& windowManager_;
  std::unique_ptr<ExitSequence> exit_;
  QMetaObject::Connection closeListener_;
};

} // namespace corvane
