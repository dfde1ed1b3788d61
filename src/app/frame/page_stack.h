#pragma once

#include <QStackedWidget>

namespace corvane {

// The navigation stack of a screen area: pages pushed on top of it get a top bar with their
// title and a back button; leaving a page returns to the one below.
class PageStack : public QStackedWidget {
  Q_OBJECT
 public:
  explicit PageStack(QWidget* base, QWidget* parent = nullptr);

  // Takes ownership of `page`. With a title the page gets a top bar with it and a back button;
  // without one the page brings its own title bar and way back.
  void push(QWidget* page, const QString& title = {});
  void pop();
  int depth() const { return count(); }

  // The nearest stack that holds `widget`, or null.
  static PageStack* of(QWidget* widget);
  // Pushes `page` onto the stack that holds `from`, or shows it in a window of its own.
  static void pushFrom(QWidget* from, QWidget* page, const QString& title);
};

} // namespace corvane
