/*
 * Loads the application library, gets the engine from its entry function and builds the window's
 * content through it. create() undoes a partial start with stopEngine(), which the destructor also
 * calls. A start goes in a fixed order: engine, root view, plug-ins, layout, first-frame callback,
 * and last the request for a frame.
 */
#include "runner/engine_host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

#include <vector>

namespace corvane {

const char* const EngineHostWindow::kPluginNames[7] = {"file_picker", "onnx_runtime", "secure_storage", "screen_info",
                                                       "sqlcipher",   "url_launcher", "window_manager"};

EngineHostWindow::EngineHostWindow(EngineProject project) : project_(std::move(project)) {
  setObjectName(QStringLiteral("main_window"));
  setAttribute(Qt::WA_DontShowOnScreen, false);
}

EngineHostWindow::~EngineHostWindow() { stopEngine(); }

bool EngineHostWindow::create(const QString& title, QPoint origin, QSize size) {
  // Lets create() be called again: the earlier engine and its views are gone before a new one
  // starts.
  stopEngine();
  setWindowTitle(title);
  setGeometry(QRect(origin, size));
  if (startEngine()) return true;
  stopEngine();
  return false;
}

bool EngineHostWindow::startEngine() {
  library_ = std::make_unique<QLibrary>(project_.applicationLibrary);
  auto entry = reinterpret_cast<CorvaneEngineMain>(library_->resolve(CORVANE_ENGINE_MAIN_SYMBOL));
  if (!entry) {
    qWarning("corvane: the application library cannot be loaded: %s", qUtf8Printable(library_->errorString()));
    return false;
  }
  // Holds bare pointers into project_.arguments, which stay valid during the entry call because
  // project_ is a member.
  std::vector<const char*> argv;
  for (const auto& argument : project_.arguments) argv.push_back(argument.constData());
  engine_ = entry(static_cast<int>(argv.size()), argv.data());
  if (!engine_) return false;

  QWidget* view = engine_->createView(engine_->self, this);
  if (!view) return false;
  for (const char* name : kPluginNames) engine_->registerPlugin(engine_->self, name);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  view->setFocus();

  // Set before scheduleFrame, so that the requested frame finds it. The lambda captures nothing
  // and gets the window back as its argument.
  engine_->setNextFrameCallback(engine_->self, [](void* window) { static_cast<EngineHostWindow*>(window)->show(); }, this);
  engine_->scheduleFrame(engine_->self);
  return true;
}

void EngineHostWindow::stopEngine() {
  // The views are the library's code: they go before the engine that owns them.
  delete layout();
  // Deleting a direct child also deletes its descendants, so a recursive list would hold pointers
  // already freed.
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  if (engine_) engine_->shutdown(engine_->self);
  // Null makes a second call skip the shutdown, as when the destructor follows a failed create().
  engine_ = nullptr;
  // The library stays mapped: Qt may still hold metadata of its classes until the process ends.
}

void EngineHostWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A close that was ignored leaves the application running.
  if (event->isAccepted() && quitOnClose_) QCoreApplication::quit();
}

} // namespace corvane
