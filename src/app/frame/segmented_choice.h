#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

namespace corvane {

// A row of exclusive segments; at most one is checked (none when the value matches no segment).
class SegmentedChoice : public QWidget {
  Q_OBJECT
 public:
  SegmentedChoice(const QStringList& labels, const QString& keyPrefix, QWidget* parent = nullptr);
  // -1 checks none.
  void setSelected(int index);
  int selected() const;
  // The segment at `index`, to disable it or give it a tooltip.
  QAbstractButton* segment(int index) const { return group_.button(index); }

 signals:
  void chosen(int index);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void styleChecked();

  QButtonGroup group_;
  bool styling_ = false;
};

} // namespace corvane
