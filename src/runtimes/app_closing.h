#pragma once

#include <QObject>

namespace corvane {

// Set once the user closed the main window and the application is shutting down; views that
// show model activity read it to show the closing state instead.
class AppClosingState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool isClosing() const { return closing_; }
  void markAppClosing();

 signals:
  void changed(bool closing);

 private:
  bool closing_ = false;
};

} // namespace corvane
