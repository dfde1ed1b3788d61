#pragma once

#include "model/commands/edit_command.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class DatabaseWorkQueue;

enum class HistoryVerb { push, undo, redo };

// The undo and redo lists of one map. Push, undo and redo run the command's step as one job of
// the map's work queue; the lists change only once that job's writes are in the database. A step
// that fails leaves no entry for a change that was not saved: push records nothing, and a failed
// (or dropped) undo or redo takes the entry out of both lists. Either way the store holds the
// state before the step, the write-failure callback tells the user once, and the document
// reload callback runs after every step, saved or not.
class UndoHistory {
 public:
  static constexpr qsizetype capacity = 100;

  using Callback = std::function<void()>;

  explicit UndoHistory(DatabaseWorkQueue& queue) : queue_(queue) {}
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // `settled`, when given, hears once the step's job settled whether it was saved (and so became
  // the newest undo entry), after the lists changed and before the listeners are told.
  using Settled = std::function<void(bool saved)>;
  void push(EditCommandPtr command, Settled settled = {});
  // A command whose change is already in the database: recorded without running, logging or
  // calling the change callback.
  void record(EditCommandPtr command);
  void undo();
  void redo();
  // Takes `entry` out of whichever list holds it, without running it; listeners are told when it
  // was there.
  void remove(const EditCommandPtr& entry);
  void clear();

  bool canUndo() const { return !undoList_.isEmpty(); }
  bool canRedo() const { return !redoList_.isEmpty(); }
  std::optional<QString> nextUndoLabel() const;
  std::optional<QString> nextRedoLabel() const;
  const QList<EditCommandPtr>& undoList() const { return undoList_; }
  const QList<EditCommandPtr>& redoList() const { return redoList_; }

  // Listeners are told after every change of the lists, in the order they were added.
  int addListener(Callback listener);
  void removeListener(int id);
  // At the end of each push, undo or redo step, in its transaction (the map's modified time is
  // stamped here); a failure of the callback is logged and the step goes on.
  void setChangeCallback(Callback callback) { changeCallback_ = std::move(callback); }
  // Called inside each step's job, before the command writes.
  void setStepStartCallback(Callback callback) { stepStartCallback_ = std::move(callback); }
  // After every step once its writes settled: the map's document is to be read again, only the
  // given node rows when the step was saved and names all it wrote (taking what it wrote into
  // them instead, when it keeps that), else whole.
  using ReloadCallback =
      std::function<void(const std::optional<QSet<QString>>& writtenNodeIds,
                         const std::optional<QHash<QString, schema::NodesCompanion>>& writtenNodeRows)>;
  void setReloadCallback(ReloadCallback callback) { reloadCallback_ = std::move(callback); }
  // With this set, a step the user waits for (its queue idle behind it, no `settled` given) has its
  // reload run once its writes are in, before they are committed (or, when some of its writes are
  // finished on the commit's thread, while they are), and this called while the engine commits
  // them on another thread, so that what shows the reload gets ready meanwhile instead of
  // after the commit; the lists still change only once the commit stood. When it did not, the
  // document is read again whole and this is called once more, so nothing the store did not keep
  // is shown. It may not use the database: that would wait for the commit.
  void setReloadedBeforeCommitCallback(Callback callback) { reloadedBeforeCommitCallback_ = std::move(callback); }
  // With that set: before the commit of a step whose writes the engine finishes on the commit's
  // thread, in the reload's place, which then runs while they are written; what the reload reads
  // of the database is to be read here, since it would wait for the commit there.
  void setReadAheadCallback(Callback callback) { readAheadCallback_ = std::move(callback); }
  // Once per failed step, with the step's own sentence when it refused (`StepRefusal`); the jobs
  // dropped behind it are not reported again.
  using WriteFailedCallback = std::function<void(const std::optional<QString>& refusal)>;
  void setWriteFailedCallback(WriteFailedCallback callback) { writeFailedCallback_ = std::move(callback); }

 private:
  void run(HistoryVerb verb, const EditCommandPtr& command, std::function<void()> onSaved, Settled settled = {});
  // What a saved step names of its writes, for the reload.
  struct WrittenRows {
    std::optional<QSet<QString>> ids;
    std::optional<QHash<QString, schema::NodesCompanion>> rows;
  };
  static WrittenRows writtenBy(const EditCommand& command);
  void appendToUndo(EditCommandPtr command);
  void notifyChanged();
  void notifyListeners();

  DatabaseWorkQueue& queue_;
  QList<EditCommandPtr> undoList_;
  QList<EditCommandPtr> redoList_;
  QList<std::pair<int, Callback>> listeners_;
  int nextListenerId_ = 0;
  Callback changeCallback_;
  Callback stepStartCallback_;
  ReloadCallback reloadCallback_;
  Callback reloadedBeforeCommitCallback_;
  Callback readAheadCallback_;
  WriteFailedCallback writeFailedCallback_;
};

// The debug line "[cmd] command run" with the verb and the number of parts.
void logCommandRun(HistoryVerb verb, const EditCommand& command);

} // namespace corvane
