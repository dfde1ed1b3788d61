#pragma once

#include "app/entry/engine_api.h"
#include "runner/engine_project.h"

#include <QLibrary>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>

namespace corvane {

// The main window: it loads the application library, lets it build the root view inside, registers
// the plug-ins and shows itself once the root view has painted its first frame.
class EngineHostWindow : public QWidget {
  Q_OBJECT
 public:
  explicit EngineHostWindow(EngineProject project);
  ~EngineHostWindow() override;

  // Sizes are device-independent pixels; the toolkit applies the monitor's scale. False when the
  // library or its root view cannot be created.
  bool create(const QString& title, QPoint origin, QSize size);
  // Destroying the window ends the application.
  void setQuitOnClose(bool quit) { quitOnClose_ = quit; }

  CorvaneEngine* engine() const { return engine_; }

  // The plug-ins in the order they are registered.
  static const char* const kPluginNames[7];

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool startEngine();
  void stopEngine();

  EngineProject project_;
  std::unique_ptr<QLibrary> library_;
  CorvaneEngine* engine_ = nullptr;
  bool quitOnClose_ = false;
};

} // namespace corvane
