#include "interchange/map_replacement.h"

#include "app/log/errors.h"
#include "model/commands/undo_histories.h"
#include "storage/store/app_database.h"

namespace corvane {

void replaceStoredMap(UndoHistories& histories, const MapDocument& document) {
  DatabaseWorkQueue& queue = histories.queue(document.id);
  // An idle queue runs the job before enqueue returns; a busy one means this was called from
  // inside one of the map's own jobs, where the replace could only run after the caller moved on.
  if (!queue.isIdle()) throw StateError(QStringLiteral("The map is still being saved"));
  AppDatabase& database = histories.database();
  std::exception_ptr failure;
  queue.enqueue(
      [&database, &document] {
        database.deleteMap(document.id);
        database.insertMapDocument(document);
      },
      [&failure](DatabaseWorkQueue::Outcome, std::exception_ptr error) { failure = std::move(error); });
  if (failure) std::rethrow_exception(failure);
  // The rows the history and the AI change name are gone with the old map: forget them only.
  clearAiChangeMarkers(histories, document.id);
  histories.history(document.id).clear();
}

} // namespace corvane
