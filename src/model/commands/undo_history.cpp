/*
 * Runs edit commands as jobs of a work queue and keeps the lists of what can be undone and redone.
 * Undo and redo take their entry off its list at once and put it on the other list only when the
 * job reports success, so a step under way stands in neither list. All three verbs meet in one
 * routine that builds the job and the handler for its outcome. The reload runs either in that
 * handler or ahead of the commit, and a flag shared by the closures tells the handler which it
 * was.
 */
#include "model/commands/undo_history.h"

#include "app/log/log.h"
#include "model/commands/database_work_queue.h"
#include "model/commands/step_refusal.h"

namespace corvane {

namespace {

QString verbName(HistoryVerb verb) {
  switch (verb) {
    case HistoryVerb::push: return QStringLiteral("push");
    case HistoryVerb::undo: return QStringLiteral("undo");
    case HistoryVerb::redo: return QStringLiteral("redo");
  }
  return {};
}

} // namespace

void logCommandRun(HistoryVerb verb, const EditCommand& command) {
  Log::debug(QStringLiteral("[cmd] command run"),
             {EnumLogField(QStringLiteral("verb"), verbName(verb)), CountLogField(QStringLiteral("parts"), command.parts())});
}

void UndoHistory::push(EditCommandPtr command, Settled settled) {
  // The closure holds its own copy of the pointer, since the handler it ends up in can run after
  // this call has returned.
  run(
      HistoryVerb::push, command,
      [this, command] {
        appendToUndo(command);
        redoList_.clear();
      },
      std::move(settled));
}

void UndoHistory::record(EditCommandPtr command) {
  appendToUndo(std::move(command));
  redoList_.clear();
  notifyListeners();
}

void UndoHistory::undo() {
  if (undoList_.isEmpty()) return;
  // Taken off before the job runs, so a second call made meanwhile picks the entry before it: with
  // A and B in the list, the first undo takes B and the next takes A.
  EditCommandPtr entry = undoList_.takeLast();
  run(HistoryVerb::undo, entry, [this, entry] { redoList_.append(entry); });
}

void UndoHistory::redo() {
  if (redoList_.isEmpty()) return;
  EditCommandPtr entry = redoList_.takeLast();
  // Goes through appendToUndo and not push, which would empty the redo list and lose the entries
  // still waiting there.
  run(HistoryVerb::redo, entry, [this, entry] { appendToUndo(entry); });
}

void UndoHistory::remove(const EditCommandPtr& entry) {
  // The sum makes both removals run; a logical "or" would skip the redo list once the undo list
  // had a match.
  if (undoList_.removeAll(entry) + redoList_.removeAll(entry) > 0) notifyListeners();
}

void UndoHistory::clear() {
  undoList_.clear();
  redoList_.clear();
  notifyListeners();
}

std::optional<QString> UndoHistory::nextUndoLabel() const {
  if (undoList_.isEmpty()) return std::nullopt;
  return undoList_.last()->label();
}

std::optional<QString> UndoHistory::nextRedoLabel() const {
  if (redoList_.isEmpty()) return std::nullopt;
  return redoList_.last()->label();
}

int UndoHistory::addListener(Callback listener) {
  // Ids only count up, so the id of a removed listener is not handed to a later one.
  listeners_.append({nextListenerId_, std::move(listener)});
  return nextListenerId_++;
}

void UndoHistory::removeListener(int id) {
  listeners_.removeIf([id](const auto& entry) { return entry.first == id; });
}

void UndoHistory::run(HistoryVerb verb, const EditCommandPtr& command, std::function<void()> onSaved,
                      Settled settled) {
  logCommandRun(verb, *command);
  const bool stepsBack = verb == HistoryVerb::undo;
  auto job = [this, command, stepsBack] {
    if (stepStartCallback_) stepStartCallback_();
    stepsBack ? command->undo() : command->execute();
    // The modified time is part of the saved change: it commits or rolls back with it.
    notifyChanged();
  };
  // Whether the reload ran before the commit, which then ran aside.
  auto reloadedEarly = std::make_shared<bool>(false);
  // `settled` is copied into the handler, not moved, because the choice between the two ways of
  // queueing below still tests it.
  auto onSettled = [this, verb, command, reloadedEarly, onSaved = std::move(onSaved),
                    settled](DatabaseWorkQueue::Outcome outcome, std::exception_ptr failure) {
    const bool saved = outcome == DatabaseWorkQueue::Outcome::done;
    WrittenRows written;
    if (saved) {
      // The named rows are needed only for a reload still to come. For a step that was not saved
      // `written` stays empty, which asks for the whole document.
      if (!*reloadedEarly) written = writtenBy(*command);
      onSaved();
    } else {
      // The later entries of the redo list were made on top of the change that could not be
      // redone; without it they no longer fit the map.
      if (verb == HistoryVerb::redo) redoList_.clear();
      if (outcome == DatabaseWorkQueue::Outcome::failed && writeFailedCallback_)
        writeFailedCallback_(stepRefusalText(failure));
    }
    if (settled) settled(saved);
    notifyListeners();
    // Reloaded early and saved: everything is already shown. Reloaded early but not saved: the
    // whole document is read again and the second callback follows. Not reloaded early: the one
    // reload happens here.
    if (*reloadedEarly && saved) return;
    if (reloadCallback_) reloadCallback_(written.ids, written.rows);
    // What was shown before the commit did not stay: the whole document, read again, is shown.
    if (*reloadedEarly && reloadedBeforeCommitCallback_) reloadedBeforeCommitCallback_();
  };
  // In this case the reload waits for the outcome handler, where `settled` hears of the step
  // before anything is read again.
  if (settled || !reloadedBeforeCommitCallback_) {
    queue_.enqueue(std::move(job), std::move(onSettled));
    return;
  }
  queue_.enqueue(std::move(job), std::move(onSettled),
                 {[this, command, reloadedEarly] {
                    *reloadedEarly = true;
                    const WrittenRows written = writtenBy(*command);
                    if (reloadCallback_) reloadCallback_(written.ids, written.rows);
                  },
                  [this] { reloadedBeforeCommitCallback_(); },
                  [this] {
                    if (readAheadCallback_) readAheadCallback_();
                  }});
}

UndoHistory::WrittenRows UndoHistory::writtenBy(const EditCommand& command) {
  WrittenRows written;
  written.ids = command.writtenNodeIds();
  // Rows are asked for only when the ids are named, so the reload is never given rows without ids.
  if (written.ids) written.rows = command.writtenNodeRows();
  return written;
}

void UndoHistory::appendToUndo(EditCommandPtr command) {
  // The list may exceed its capacity for a moment: at 100 entries the append makes 101, and the
  // loop drops the oldest.
  undoList_.append(std::move(command));
  while (undoList_.size() > capacity) undoList_.removeFirst();
}

void UndoHistory::notifyChanged() {
  if (!changeCallback_) return;
  // This runs inside the step's job, after the command's own writes, so an exception let through
  // here would leave the job as if the step had failed.
  try {
    changeCallback_();
  } catch (...) {
    Log::warn(QStringLiteral("[cmd] change callback failed"),
              {ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

void UndoHistory::notifyListeners() {
  // Walks a copy, so a listener may add or remove listeners while it is being told; one removed
  // during the round is still called in that round.
  const auto listeners = listeners_;
  for (const auto& entry : listeners) entry.second();
}

} // namespace corvane
