#pragma once

#include <QWidget>

#include <functional>

namespace corvane {

// The application's root: it fills the main window and shows the screen of the moment. The
// window is shown only after this view has painted its first frame, so the user never sees an
// empty, half-built window.
class RootView : public QWidget {
  Q_OBJECT
 public:
  explicit RootView(QWidget* parent = nullptr);

  void setFirstFrameCallback(std::function<void()> callback);
  // Renders the view once off screen on the next turn of the event loop.
  void scheduleFirstFrame();
  // What the root shows until the database gate has a screen for the session's state.
  void showEmptyContent();

  bool hasPaintedFirstFrame() const { return firstFramePainted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> firstFrameCallback_;
  bool firstFramePainted_ = false;
  bool contentReady_ = false;
};

} // namespace corvane
