#pragma once

#include "articles/corpus/find_papers.h"
#include "articles/corpus/search_query.h"

#include <QObject>
#include <QPointer>

#include <exception>

namespace corvane {

// What the Find papers dialog shows: the search for the node's texts, run once when the dialog
// opens (only with article data on) and again on Retry. A search that was replaced, or whose
// state went away with its dialog, changes nothing when it ends.
class FindPapersDialogState : public QObject {
  Q_OBJECT
 public:
  enum class Phase { off, running, failed, empty, found };

  FindPapersDialogState(QList<WeightedText> texts, bool articleDataOn, FindPapersParts parts, QObject* parent = nullptr);
  ~FindPapersDialogState() override;

  // Starts a new search in place of the current one; nothing while article data is off.
  void search();

  Phase phase() const { return phase_; }
  const QList<FoundPaper>& found() const { return found_; }
  const std::exception_ptr& error() const { return error_; }
  // The node's own text: the first weighted text, empty without any.
  QString nodeText() const;

 signals:
  void changed();

 private:
  static QCoro::Task<> run(QPointer<FindPapersDialogState> self, quint64 generation, FindPapersParts parts, WeightedQuery query);
  void settle(quint64 generation, Phase phase, QList<FoundPaper> found, std::exception_ptr error);

  QList<WeightedText> texts_;
  FindPapersParts parts_;
  Phase phase_ = Phase::off;
  QList<FoundPaper> found_;
  std::exception_ptr error_;
  quint64 generation_ = 0;
};

} // namespace corvane
