#pragma once

#include "app/entry/engine_api.h"

#include <QApplication>

namespace corvane {

// The process's application object. An exception that escapes an event handler is caught here
// and handed to the application library, which logs it; the event loop goes on.
class RunnerApplication : public QApplication {
 public:
  RunnerApplication(int& argc, char** argv);

  void setEngine(CorvaneEngine* engine) { engine_ = engine; }
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  CorvaneEngine* engine_ = nullptr;
};

} // namespace corvane
