#pragma once

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QStringList>

namespace corvane {

// The heading of a group of controls on a settings tab, in the accent colour.
class SettingsSectionHeading : public QLabel {
  Q_OBJECT
 public:
  explicit SettingsSectionHeading(const QString& text, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyColour();
};

// A short explanatory note with an information icon.
class NoteCard : public QFrame {
  Q_OBJECT
 public:
  explicit NoteCard(const QString& text, QWidget* parent = nullptr);
};

// A row of exclusive segments; at most one is checked (none when the value matches no segment).
class SegmentedChoice : public QWidget {
  Q_OBJECT
 public:
  SegmentedChoice(const QStringList& labels, const QString& keyPrefix, QWidget* parent = nullptr);
  // -1 checks none.
  void setSelected(int index);
  int selected() const;

 signals:
  void chosen(int index);

 private:
  QButtonGroup group_;
};

} // namespace corvane
