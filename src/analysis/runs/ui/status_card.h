#pragma once

#include <QWidget>

namespace corvane {

// The raised card the status area shows below the map: at most 560 wide, as wide as it may be.
class StatusCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 560;
  static constexpr int kShadow = 6;

  explicit StatusCard(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane
