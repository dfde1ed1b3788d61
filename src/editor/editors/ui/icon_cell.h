#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace corvane {

// One cell of the icons grid: the glyph at 22 over a one-line caption, in a rounded box that is
// filled and ringed while its icon is chosen and dimmed while it cannot be tapped. Once shown,
// its colours pass from one look to the next over `fadeMs`.
class IconCell : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int fadeMs = 150;

  explicit IconCell(QString name, QWidget* parent = nullptr);

  const QString& name() const { return name_; }
  QSize sizeHint() const override { return {sideFor(font()), sideFor(font())}; }

  // The captions are drawn at size 8 of the cell's font.
  static QFont captionFont(const QFont& font);
  // The side of a square cell whose caption box holds every offered icon's caption whole.
  static int sideFor(const QFont& font);
  // Where the caption is drawn, on one line.
  QRectF captionBox() const;

  // The colours the cell is drawn in at the moment.
  struct Look {
    QColor fill;
    QColor border;  // transparent when the box has no ring
    QColor ink;
    bool operator==(const Look&) const = default;
  };
  Look shownLook() const;
  // The colours its state calls for, which the shown ones pass to.
  Look stateLook() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void lookChanged();

  QString name_;
  Look from_;
  Look to_;
  QVariantAnimation fade_;
};

} // namespace corvane
