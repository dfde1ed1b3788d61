#pragma once

#include "app/frame/elapsed_ticker.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

class AppClosingState;

namespace runtimes {

class ModelActivities;

// Lies over every screen of its host and shows what the local runtimes do with a model: while
// the application runs, a banner at the top with the newest activity ("model-activity-banner");
// once it is closing, a dimmed window that cannot be dismissed and takes every click, key and
// shortcut, with a card that says what it still waits for ("model-activity-shutdown"). Without
// either it hides and lets every input through.
class ModelActivityOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBannerMaxWidth = 460;
  static constexpr int kBannerMargin = 8;

  ModelActivityOverlay(ModelActivities& activities, AppClosingState& closing, QWidget* host,
                       ElapsedTicker::Clock clock = &QDateTime::currentDateTimeUtc);

  // Null when not shown.
  QWidget* banner() const { return banner_; }
  QWidget* shutdownCard() const { return shutdown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void place();
  QWidget* makeBanner();
  QWidget* makeShutdownCard();

  ModelActivities& activities_;
  AppClosingState& closing_;
  QPointer<QWidget> host_;
  ElapsedTicker::Clock clock_;
  QPointer<QWidget> banner_;
  QPointer<QWidget> shutdown_;
};

} // namespace runtimes
} // namespace corvane
