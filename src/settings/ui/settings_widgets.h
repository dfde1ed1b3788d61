#pragma once

#include "app/frame/segmented_choice.h"

#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStringList>

class QVBoxLayout;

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

// A group of controls that grows open and shrinks shut over 200 ms, so the controls below it
// slide instead of jumping. While its window is not shown it changes at once.
class GrowingBlock : public QWidget {
  Q_OBJECT
 public:
  explicit GrowingBlock(QWidget* parent = nullptr);

  QVBoxLayout* column() const { return column_; }
  // Where the block is heading; it stays visible while it shrinks.
  bool isShown() const { return shown_; }
  void setShown(bool shown);

 private:
  QVBoxLayout* column_;
  QPropertyAnimation growth_;
  bool shown_ = true;
};

} // namespace corvane
