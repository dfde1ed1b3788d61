#pragma once

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

// One undoable change to a map. `execute` applies it (and re-applies it on redo), `undo` reverts
// what the last `execute` did; the two may alternate any number of times. A command keeps in
// itself everything its undo needs. Both steps write through the store synchronously; the
// history runs each step as one job of the map's work queue, inside one transaction, so a step
// that throws leaves nothing of itself in the database.
class EditCommand {
 public:
  virtual ~EditCommand() = default;

  virtual QString label() const = 0;
  virtual void execute() = 0;
  virtual void undo() = 0;
  // The number of steps in a history log line: 1, except for a batch.
  virtual int parts() const { return 1; }
  // The node rows the last step wrote, when it wrote nothing else (the map's revision counters
  // aside), so the document can read back just those; none when it wrote other rows too.
  virtual std::optional<QSet<QString>> writtenNodeIds() const { return std::nullopt; }
  // The columns the last step wrote into those rows besides their modified time and revision
  // stamp, so the document can read back just those; none when the command does not name them.
  virtual std::optional<QSet<QString>> writtenNodeColumns() const { return std::nullopt; }
};

using EditCommandPtr = std::shared_ptr<EditCommand>;

} // namespace corvane
