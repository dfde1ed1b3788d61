#pragma once

#include <QObject>
#include <QString>

namespace corvane {

// The main window as the application sees it: its title, the interception of the user's close
// request, and the orderly hide and destroy at exit.
class WindowManager : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual void ensureInitialized() = 0;
  virtual void setTitle(const QString& title) = 0;
  virtual QString title() const = 0;
  // While set, a close request from the user is reported through closeRequested instead of
  // closing the window.
  virtual void setPreventClose(bool prevent) = 0;
  virtual void hide() = 0;
  // Ends the window; the runner's message loop then ends and the process exits.
  virtual void destroy() = 0;

 signals:
  void closeRequested();
};

} // namespace corvane
