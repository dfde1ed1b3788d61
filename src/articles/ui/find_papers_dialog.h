#pragma once

#include "articles/ui/find_papers_dialog_state.h"

#include <QDialog>
#include <QPointer>

class QVBoxLayout;

namespace corvane {

class ExpandToggleButton;
class UrlLauncher;

// "Find papers" for one node: lists the papers of the local article data about the node and its
// ancestors, without a model. Its texts are fixed for its life; closing it drops the search.
class FindPapersDialog : public QDialog {
  Q_OBJECT
 public:
  FindPapersDialog(QList<WeightedText> texts, bool articleDataOn, FindPapersParts parts, UrlLauncher& launcher,
                   QWidget* parent = nullptr);

  // Null once the dialog was closed.
  FindPapersDialogState* state() const { return state_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  QWidget* body() const { return body_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  QWidget* buildBody();
  void place();

  QPointer<FindPapersDialogState> state_;
  UrlLauncher& launcher_;
  bool expanded_ = false;
  ExpandToggleButton* expand_ = nullptr;
  QVBoxLayout* bodyHolder_ = nullptr;
  QPointer<QWidget> body_;
};

// Shows the dialog over `from` without a nested event loop; completes once it closed.
QCoro::Task<> openFindPapersDialog(QWidget* from, QList<WeightedText> texts, bool articleDataOn, FindPapersParts parts,
                                   UrlLauncher& launcher);

} // namespace corvane
