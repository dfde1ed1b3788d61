#pragma once

#include "articles/ui/find_papers_dialog_state.h"

#include "app/frame/owner_placed_dialog.h"

#include <QPointer>

class QVBoxLayout;

namespace corvane {

class UrlLauncher;

// "Find papers" for one node: lists the papers of the local article data about the node and its
// ancestors, without a model. Its texts are fixed for its life; closing it drops the search.
class FindPapersDialog : public OwnerPlacedDialog {
  Q_OBJECT
 public:
  FindPapersDialog(QList<WeightedText> texts, bool articleDataOn, FindPapersParts parts, UrlLauncher& launcher,
                   QWidget* parent = nullptr);

  // Null once the dialog was closed.
  FindPapersDialogState* state() const { return state_; }
  QWidget* body() const { return body_; }

  void done(int result) override;

 protected:
  QSize normalSize(QSize area) const override;

 private:
  void render();
  QWidget* buildBody();

  QPointer<FindPapersDialogState> state_;
  UrlLauncher& launcher_;
  QVBoxLayout* bodyHolder_ = nullptr;
  QPointer<QWidget> body_;
};

// Shows the dialog over `from` without a nested event loop; completes once it closed.
QCoro::Task<> openFindPapersDialog(QWidget* from, QList<WeightedText> texts, bool articleDataOn, FindPapersParts parts,
                                   UrlLauncher& launcher);

} // namespace corvane
