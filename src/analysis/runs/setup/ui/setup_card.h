#pragma once

#include <QWidget>

class QVBoxLayout;

namespace corvane {

// The rounded ground under a group of the set-up's rows, drawn from the current palette so it
// follows the theme: outlined (a 1 px outline on the window colour) or in the secondary container
// colour (a tint of the accent, slightly raised).
class SetupCard : public QWidget {
  Q_OBJECT
 public:
  enum class Look { outlined, secondary };

  SetupCard(Look look, double radius, const QString& objectName, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
  double radius_;
  QVBoxLayout* column_;
};

} // namespace corvane
