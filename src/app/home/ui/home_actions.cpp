/*
 * Carries out the home screen's commands: open, create, rename, delete and create from a template.
 * The flows that ask something first await the answer, check that the screen still exists and is
 * shown, write to the store and then refresh the list. Screen and picker are held as QPointer
 * because either may be destroyed while a coroutine is suspended. Store writes go through written,
 * so a failed one ends the flow with a message and no refresh.
 */
#include "app/home/ui/home_actions.h"

#include "app/home/map_templates.h"
#include "app/home/ui/home_dialogs.h"
#include "app/home/ui/home_screen.h"
#include "app/home/ui/template_picker.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "model/unpositioned_placement.h"
#include "storage/store/app_database.h"

namespace corvane {

namespace {

// Runs one store write; on failure logs it, tells the user in one sentence and returns false.
template <typename Write>
bool written(HomeScreen& screen, const char* logLine, const QString& message, Write&& write) {
  try {
    write();
    return true;
  } catch (...) {
    Log::warn(QString::fromLatin1(logLine), {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    screen.tell(message);
    return false;
  }
}

} // namespace

QCoro::Task<> openMapFromHome(QPointer<HomeScreen> screen, QString mapId, QString title) {
  // The screen is used untested here, so the caller has to pass a live one.
  const auto& open = screen->dependencies().services.openMapEditor;
  if (!open) {
    screen->tell(QStringLiteral("Opening maps in the editor is not available yet."));
    co_return;
  }
  QCoro::Task<> editing = open(screen, mapId, title);
  co_await editing;
  // The map's title and dates may differ once editing has ended, so the list is read again if the
  // screen is still there.
  if (screen) screen->refreshList();
}

QCoro::Task<> createMapFromHome(QPointer<HomeScreen> screen) {
  QCoro::Task<std::optional<QString>> asking = askNewMapName(screen);
  const std::optional<QString> name = co_await asking;
  if (!name || !screen || !screen->shown()) co_return;
  const MapDocument document = newMapDocument(*name);
  if (!written(*screen, "[home] the new map was not written",
               QStringLiteral("Could not create the map; nothing was saved."),
               [&] { screen->dependencies().database.insertMapDocument(document); })) {
    co_return;
  }
  screen->refreshList();
  // The map is already stored at this point; a screen that is no longer shown just skips the
  // opening.
  if (!screen->shown()) co_return;
  co_await openMapFromHome(screen, document.id, document.title);
}

QCoro::Task<> renameMapFromHome(QPointer<HomeScreen> screen, schema::DbMap map) {
  QCoro::Task<std::optional<QString>> asking = askRenamedMapName(screen, map.title);
  const std::optional<QString> title = co_await asking;
  // An unchanged title ends here too, without a write or a message.
  if (!title || *title == map.title || !screen || !screen->shown()) co_return;
  if (!written(*screen, "[home] the map was not renamed",
               QStringLiteral("Could not rename the map; it keeps its name."),
               [&] { screen->dependencies().database.renameMap(map.id, *title); })) {
    co_return;
  }
  screen->refreshList();
  if (screen->shown()) screen->tell(QStringLiteral("Renamed to \u201C") + *title + QStringLiteral("\u201D"));
}

// Takes the record by value, because the coroutine outlasts the call that started it and the title
// is still needed for the message after the row is gone.
QCoro::Task<> deleteMapFromHome(QPointer<HomeScreen> screen, schema::DbMap map) {
  QCoro::Task<bool> confirming = deleteMapConfirmation(screen, map.title);
  const bool yes = co_await confirming;
  if (!yes || !screen || !screen->shown()) co_return;
  if (!written(*screen, "[home] the map was not deleted",
               QStringLiteral("Could not delete the map; it is still in the library."),
               [&] { screen->dependencies().database.deleteMap(map.id); })) {
    co_return;
  }
  screen->refreshList();
  if (screen->shown()) screen->tell(QStringLiteral("\u201C") + map.title + QStringLiteral("\u201D deleted"));
}

// Nothing in the body awaits, so the reference to the template has to stay valid only for the
// duration of the call.
QCoro::Task<> createMapFromTemplate(QPointer<TemplatePicker> picker, QPointer<HomeScreen> screen,
                                    const MapTemplate& mapTemplate) {
  if (!picker || !screen) co_return;
  const MapDocument built = mapTemplate.builder();
  // Measured with the picker's text style, as the map will first be shown.
  NodeMeasurer measurer(picker->font());
  MapDocument placed;
  if (!written(*screen, "[home] the template map was not written",
               QStringLiteral("Could not create the map from the template; nothing was saved."), [&] {
                 // Placing runs inside the guarded write, so an exception from it is reported like
                 // a failed insert and nothing is stored.
                 placed = placeUnpositionedDocumentNodes(built, measurer);
                 screen->dependencies().database.insertMapDocument(placed);
               })) {
    co_return;
  }
  screen->refreshList();
  if (!picker) co_return;
  // Reached only after a successful write; after a failure the picker stays open for another
  // choice.
  picker->accept();
  if (screen->shown()) {
    const auto& open = screen->dependencies().services.openMapEditor;
    if (open) {
      // The editor's task is not awaited, so this flow ends while the map is still open.
      fireAndForget(open(screen, placed.id, placed.title));
    } else {
      screen->tell(QStringLiteral("Opening maps in the editor is not available yet."));
    }
  }
  co_return;
}

} // namespace corvane
