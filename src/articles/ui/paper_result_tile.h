#pragma once

#include "articles/corpus/find_papers.h"

#include <QWidget>

class QLabel;

namespace corvane {

class ClampedText;
class UrlLauncher;

// The line under a found paper's id: its year, categories and topic, each when known, joined by
// " · ".
QString paperDetailsLine(const FoundPaper& found);

// One paper in the Find papers list: the title, the id as a link, the details line, the authors
// in one line and the abstract in three, the last two only when known. Tapping it opens the
// paper's abstract page. Everything but the id comes from the article data and shows as plain text.
class PaperResultTile : public QWidget {
  Q_OBJECT
 public:
  PaperResultTile(FoundPaper found, UrlLauncher& launcher, QWidget* parent = nullptr);

  const FoundPaper& found() const { return found_; }
  QLabel* title() const { return title_; }
  QLabel* id() const { return id_; }
  QLabel* details() const { return details_; }
  // Null when the paper has none.
  ClampedText* authors() const { return authors_; }
  ClampedText* abstractText() const { return abstract_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refreshStyles();

  FoundPaper found_;
  UrlLauncher& launcher_;
  QLabel* title_ = nullptr;
  QLabel* id_ = nullptr;
  QLabel* details_ = nullptr;
  ClampedText* authors_ = nullptr;
  ClampedText* abstract_ = nullptr;
};

} // namespace corvane
