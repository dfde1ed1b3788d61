#pragma once

#include "ai/map/apply/edit_batch.h"
#include "analysis/engine/project/expansion_records.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace corvane {

class ManualExpansion;

// The fields of an existing child that the proposals show as changed or as kept.
enum class ManualField { title, detail, role, stale };
QString enumName(ManualField field);

// An existing child whose title, detail, role or stale mark would change.
struct ManualUpdate {
  QList<ManualField> fields;
  std::optional<QString> proposedTitle;
  QString key;
  QString nodeId;
  QString currentTitle;
  bool operator==(const ManualUpdate&) const = default;
};

// An existing child whose fields stay as the user wrote them.
struct ManualKept {
  QList<ManualField> fields;
  QString key;
  QString nodeId;
  QString currentTitle;
  bool operator==(const ManualKept&) const = default;
};

// What a successful request would do to the map, before anything is written.
struct ManualProposals {
  ExpansionTarget target;
  std::vector<ProposedChild> children;  // at most the run's children per node
  int droppedCount = 0;
  std::vector<ProposedChild> toAdd;
  QList<ManualUpdate> toUpdate;
  QList<ManualKept> kept;
  int quietChanges = 0;  // nodes whose analysis data is only refreshed
  bool clearsMarks = false;

  bool hasChanges() const { return !toAdd.empty() || !toUpdate.isEmpty() || droppedCount > 0 || clearsMarks; }
};

struct ManualRefused {
  QString message;
  std::optional<QString> detail;  // the technical detail shown beside it
  bool operator==(const ManualRefused&) const = default;
};
struct ManualLeaf {
  QString reason;
};
struct ManualStopped {};
using ManualAnswer = std::variant<ManualRefused, ManualLeaf, ManualStopped, ManualProposals>;

struct ManualExpansionReady {
  std::shared_ptr<ManualExpansion> expansion;
};
// An empty message means there is nothing to show.
struct ManualExpansionRefused {
  QString message;
};
using ManualPrepareOutcome = std::variant<ManualExpansionReady, ManualExpansionRefused>;

struct ManualApplied {
  EditBatchOutcome outcome;
};
struct ManualNotApplied {
  QString message;
};
using ManualApplyOutcome = std::variant<ManualApplied, ManualNotApplied>;

// The texts of a manual expansion that more than one step gives.
namespace manual_text {
inline const QString startFailed = QStringLiteral("Extending from code could not be started. Try again.");
inline const QString noAnalysis = QStringLiteral("This sheet has no analysis on this computer to extend it from.");
inline const QString nodeGone = QStringLiteral("This node is no longer on the map, so there is nothing to extend.");
inline const QString notAnalysed = QStringLiteral("This node is not part of the analysis, so it cannot be extended from code.");
inline const QString folderMoved =
    QStringLiteral("The project folder is not where it was, so it cannot be analysed again. The map stays as it is.");
inline const QString nothingNew = QStringLiteral("There is nothing new to add here.");
} // namespace manual_text

} // namespace corvane
