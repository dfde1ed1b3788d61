// A run in a process of its own, for the test that kills it: runs session "run-1" into the map
// of the database in <data folder>, over the project in <project folder>, asking the model at
// <base url>, until it ends or the test kills it.
#include "model/commands/undo_histories.h"
#include "model_session.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"
#include "support/await_task.h"
#include "support/temp_database.h"

#include <QGuiApplication>

#include <cstdio>

using namespace corvane;

int main(int argc, char** argv) {
  // The writer lays nodes out with the fonts of a GUI application, here without a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 5) {
    std::fputs("usage: analysis_run_child <data folder> <project folder> <base url> <max level>\n", stderr);
    return 2;
  }
  const QString dataFolder = arguments.at(1);
  const QString projectFolder = arguments.at(2);
  SessionKeySlot keys;
  keys.set(MasterKey(test::TempDatabase::key()));
  DatabaseInstance instance(keys, [dataFolder] { return dataFolder; });
  AppDatabase store(instance);
  MapDocumentProvider documents(store);
  UndoHistories histories(store, documents);

  const AiSettings settings = testing::AnalysisModelResponder::settingsAt(arguments.at(3));
  test::ModelSession session = test::modelSession(projectFolder, settings, testing::AnalysisModelResponder::clientFor(settings));
  session.setup.limits.maxLevel = arguments.at(4).toLongLong();
  const std::unique_ptr<AnalysisRunEngine> engine = test::sessionEngine(store, histories.queue(QStringLiteral("c")), std::move(session));
  const RunOutcome outcome = test::awaitTask(engine->start());
  return outcome.state == AnalysisRunState::finished ? 0 : 1;
}
