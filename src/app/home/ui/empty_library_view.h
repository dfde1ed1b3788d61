#pragma once

#include <QScrollArea>

namespace corvane {

// What an empty library shows: a large map icon, two lines, "Start from a template" and the
// quick-start link.
class EmptyLibraryView : public QScrollArea {
  Q_OBJECT
 public:
  explicit EmptyLibraryView(QWidget* parent = nullptr);

 signals:
  void templateRequested();
  void quickStartRequested();
};

} // namespace corvane
