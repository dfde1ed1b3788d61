#pragma once

#include <QAbstractButton>
#include <QScrollArea>
#include <QStringList>
#include <QVariantAnimation>
#include <functional>

class QButtonGroup;

namespace corvane {

// One tab of the strip: a rounded rectangle whose fill moves to its new colour in 150 ms when the
// tab is selected or left; the selected label is drawn in weight 600, the others in 400.
class SheetTab : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int animationMs = 150;

  explicit SheetTab(const QString& title, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QColor fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QColor targetFill() const;
  QFont labelFont() const;

  QColor fill_;
  QVariantAnimation animation_;
};

// The strip of sheet tabs under the map's title: one tab per sheet, 40 px high, scrolled sideways
// when the tabs do not fit.
class SheetTabs : public QScrollArea {
  Q_OBJECT
 public:
  SheetTabs(const QStringList& sheetTitles, int selectedIndex, std::function<void(int)> onSelected,
            QWidget* parent = nullptr);

  int selectedIndex() const;
  void setSelectedIndex(int index);
  QStringList titles() const { return titles_; }

 private:
  QStringList titles_;
  QButtonGroup* group_;
};

} // namespace corvane
