#pragma once

#include "model/map_node.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

// One search of one sheet.
struct SemanticSearchRequest {
  QString mapId;
  QString sheetId;
  QString query;        // trimmed, never empty
  QList<MapNode> nodes; // the sheet's nodes when the search began
};

// What a search reports while it makes the sheet ready, and how it learns that nobody waits for it
// any more. Every report after the search was stopped is ignored, so a search only needs to ask
// `stopped` before it starts more work.
class SemanticSearchReporter {
 public:
  virtual ~SemanticSearchReporter() = default;
  // A newer search started, this one was cancelled, or its screen went away.
  virtual bool stopped() const = 0;
  // The model was read from the stored settings (the AI settings record was not loaded yet), so
  // the name given by `SemanticSearch::modelName` may have been another.
  virtual void modelChosen(const QString& model) { (void)model; }
  // `total` nodes lack an index entry and are being indexed.
  virtual void indexingStarted(int total) = 0;
  virtual void indexed(int done, int total) = 0;
  virtual void indexingFinished() = 0;
};

// Ranks the nodes of a sheet against a query. One instance serves one (map, sheet) pair, so it may
// keep what it loaded (a model) between searches.
class SemanticSearch {
 public:
  virtual ~SemanticSearch() = default;

  // The model named in the status text while the search prepares.
  virtual QString modelName() const = 0;
  // Makes the sheet's nodes ready for ranking (loads the model, indexes the nodes that lack an
  // entry), reporting as it goes and asking `reporter.stopped()` after each step that waits.
  virtual QCoro::Task<> prepare(const SemanticSearchRequest& request, SemanticSearchReporter& reporter) = 0;
  // The ids of the matching nodes, best first.
  virtual QCoro::Task<QStringList> rank(const SemanticSearchRequest& request) = 0;
};

} // namespace corvane
