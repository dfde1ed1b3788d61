#pragma once

#include "analysis/runs/journal/compact_tape.h"
#include "analysis/runs/journal/run_records.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

class AnalysisJournal;

struct AddedNodeRecord {
  QString nodeId;
  QString key;
  std::optional<QString> hash;
  bool operator==(const AddedNodeRecord&) const = default;
};

struct UpdatedNodeRecord {
  // Field name to its value before the run's first change of it.
  JournalJson before = JournalJson::object();
  std::optional<QString> afterHash;   // after the last change
  std::optional<QString> afterStyle;  // after the last change
  bool operator==(const UpdatedNodeRecord&) const = default;
};

struct MovedNodeRecord {
  std::optional<QString> from;  // the parent before the first move
  QString to;                   // the parent after the last move
  bool operator==(const MovedNodeRecord&) const = default;
};

struct MarkedAttributeRecord {
  std::optional<QString> before;  // before the first mark
  std::optional<QString> set;     // what the last mark set; none for a removal
  bool operator==(const MarkedAttributeRecord&) const = default;
};

struct ReanalysisRecord {
  QSet<QString> basedOn;
  bool everything = false;
  bool operator==(const ReanalysisRecord&) const = default;
};

// What a run did to the map, folded from its journal events; keyed by map node id. Carry on
// and revert read it.
struct RunChangeSummary {
  QHash<QString, AddedNodeRecord> addedNodes;
  // Added by a manual expansion, whose additions the map's undo history owns.
  QSet<QString> stackOwnedNodes;
  // Relations the run's additions wrote (not those of stack-owned additions).
  QSet<QString> addedEdges;
  QHash<QString, UpdatedNodeRecord> updatedNodes;
  QSet<QString> contributionIds;
  QHash<QString, MovedNodeRecord> movedNodes;
  QHash<QString, QHash<QString, MarkedAttributeRecord>> markedNodes;
  std::optional<ReanalysisRecord> reanalysis;

  // Events in seq order. Events and list entries without the expected shape are skipped.
  static RunChangeSummary fromEvents(const QList<AnalysisRunEvent>& events);

  bool operator==(const RunChangeSummary&) const = default;
};

// Folds events one at a time, each after those folded so far, into a run's change summary. Ten
// thousand events touch a few thousand nodes again and again, so what is folded is kept by the
// UTF-8 bytes of its ids, found without building a text, and the summary's texts are built once,
// by `summary`.
class RunChangeFold {
 public:
  RunChangeFold();
  ~RunChangeFold();
  RunChangeFold(const RunChangeFold&) = delete;
  RunChangeFold& operator=(const RunChangeFold&) = delete;

  void fold(const AnalysisRunEvent& event);
  // The same for an event as stored: the UTF-8 text of its kind and payload columns, none for a
  // column of another type. A payload in the journal's compact form is folded without decoding
  // it or building a JSON value.
  void foldStored(std::optional<QByteArrayView> kind, std::optional<QByteArrayView> payload);

  RunChangeSummary summary() const&;
  // The same from a fold that is done, its values moved rather than copied.
  RunChangeSummary summary() &&;

  struct Folded;  // what is folded so far

 private:
  std::unique_ptr<Folded> folded_;
  CompactTape tape_;  // kept from one event to the next
};

// The summary of a stored run, its events folded as they are read.
RunChangeSummary readRunChangeSummary(AnalysisJournal& journal, const QString& runId);

} // namespace corvane
