#pragma once

#include <QWidget>

#include <functional>

namespace corvane {

// What the status area shows while an analysis action of the map prepares: a raised card, at
// most 560 wide, with a small spinner, "Starting…", "Stop" (which calls `onStop`) and a thin
// indeterminate progress bar.
class AnalysisStartingCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 560;

  explicit AnalysisStartingCard(std::function<void()> onStop, QWidget* parent = nullptr);
  // As wide as it may be: a centred card takes up to 560 of its area.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane
