#pragma once

#include "articles/search/semantic_search.h"
#include "editor/screen/find_in_map_state.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace corvane {

class EmbeddingProgressNotifier;

// The nodes of a sheet as the editor holds them now.
using SheetNodesSource = std::function<QList<MapNode>(const QString& mapId, const QString& sheetId)>;

// The find-in-map search of one (map, sheet) pair: runs, steps through, cancels and clears it. One
// search runs at a time: every run, cancel and the disposal move the generation on, and a run that
// finds a different generation when it resumes stops without touching the state. Always held by a
// shared pointer, which each run keeps while it waits.
class FindInMapController : public QObject, public std::enable_shared_from_this<FindInMapController> {
  Q_OBJECT
 public:
  FindInMapController(QString mapId, QString sheetId, std::unique_ptr<SemanticSearch> search, SheetNodesSource nodes,
                      EmbeddingProgressNotifier& progress);
  ~FindInMapController() override;

  const QString& mapId() const { return mapId_; }
  const QString& sheetId() const { return sheetId_; }
  const FindInMapState& state() const { return state_; }
  int generation() const { return generation_; }
  bool cancelled() const { return cancelled_; }
  bool disposed() const { return disposed_; }

  // Searches for `query`; a blank query resets the state. With `keepSelection` the selected node
  // stays selected when it is among the new results. Never throws: a failure becomes the state's
  // error.
  QCoro::Task<> run(QString query, bool keepSelection = false);
  // Enter in the find field: the same query again steps to the next result, anything else searches
  // (without waiting for it).
  void submit(const QString& query);
  void next();
  void previous();
  // Stops the running search; its results and selection stay.
  void cancel();
  void clear();
  // Keeps only the results for which `positioned` holds (the nodes laid out on the canvas); a
  // dropped selection becomes none.
  void dropUnpositionedResults(const std::function<bool(const QString&)>& positioned);
  // The pair's entry went away: a running search stops silently.
  void dispose();

 signals:
  void stateChanged();

 private:
  class RunReporter;

  bool isCurrent(int generation) const { return !disposed_ && !cancelled_ && generation == generation_; }
  void setState(FindInMapState next);
  void change(const FindInMapStateChanges& changes) { setState(state_.copyWith(changes)); }

  QString mapId_;
  QString sheetId_;
  std::unique_ptr<SemanticSearch> search_;
  SheetNodesSource nodes_;
  EmbeddingProgressNotifier& progress_;
  FindInMapState state_;
  int generation_ = 0;
  bool cancelled_ = false;
  bool disposed_ = false;
};

} // namespace corvane
