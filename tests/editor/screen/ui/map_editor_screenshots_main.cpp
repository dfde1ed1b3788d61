// Writes screenshots of the map editor over a map of 200 nodes (light and dark, plain, with the node
// context menu open, with the node action bar, and with the AI change banner after a batch of one
// and of three changes) into the folder given as the first argument, for looking at by eye; not a
// test.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>

#include "ai/map/apply/ai_batch_push.h"
#include "app/frame/page_stack.h"
#include "app/ui/theme.h"
#include "articles/search/embedding_progress.h"
#include "articles/search/text_match_search.h"
#include "editor/actions/editor_clipboard.h"
#include "editor/screen/branch_colours.h"
#include "editor/screen/find_in_map_controllers.h"
#include "editor/screen/sheet_measurers.h"
#include "editor/screen/ui/map_editor_canvas.h"
#include "editor/screen/ui/map_editor_screen.h"
#include "editor/screen/ui/node_context_menu.h"
#include "model/commands/undo_histories.h"
#include "model/unpositioned_placement.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"
#include "view/ui/canvas/map_canvas.h"

namespace corvane {
namespace {

// Handling one event can post further ones, so the queue is drained over several rounds. Deferred
// deletions are sent explicitly because processEvents does not deliver them when no event loop is
// running.
void settle() {
  for (int i = 0; i < 12; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Builds a node of the map "big", the id by which the provider, the histories and the screen later
// ask for it. No parent makes it a sheet's root. No position is set here, and the fixed timestamp
// keeps the data the same from run to run.
MapNode node(const QString& id, std::optional<QString> parent, const QString& text, const QString& sheetId) {
  MapNode made;
  made.id = id;
  made.mapId = QStringLiteral("big");
  made.sheetId = sheetId;
  made.parentId = std::move(parent);
  made.text = text;
  made.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  made.modifiedAt = made.createdAt;
  return made;
}

// A project plan of 200 nodes on its first sheet: eight main branches of five topics with four
// tasks each (one topic collapsed), and a small second sheet so that the tabs show.
MapDocument bigMap(bool coloured) {
  MapDocument map;
  map.id = QStringLiteral("big");
  map.title = QStringLiteral("Product launch plan");
  map.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  map.modifiedAt = map.createdAt;
  // The root ids named here have to match nodes appended below: "root" on the plan sheet and
  // "risks-root" on the risks sheet.
  map.sheets = {{QStringLiteral("plan"), map.id, QStringLiteral("Plan"), QStringLiteral("root"), 0},
                {QStringLiteral("risks"), map.id, QStringLiteral("Risks"), QStringLiteral("risks-root"), 1}};
  const QStringList branches{"Research", "Design", "Engineering", "Marketing", "Sales", "Support", "Legal", "Finance"};
  const QStringList topics{"Goals", "People", "Timeline", "Budget", "Open questions"};
  const QStringList tasks{"Draft", "Review with the team", "Decide", "Follow up next week"};
  map.nodes.append(node(QStringLiteral("root"), std::nullopt, QStringLiteral("Launch 2027"), QStringLiteral("plan")));
  int count = 1;
  for (int b = 0; b < branches.size(); ++b) {
    const QString branchId = QStringLiteral("b%1").arg(b);
    MapNode branch = node(branchId, QStringLiteral("root"), branches[b], QStringLiteral("plan"));
    // Odd branches go to the top or left side; even ones keep the default side, among them b2,
    // which holds the node that shoot picks.
    if (b % 2 == 1) branch.positionSide = PositionSide::topOrLeft;
    map.nodes.append(branch);
    ++count;
    // The limit of 200 bites in the last branch. The root and seven branches of 26 nodes make 183,
    // and the eighth branch makes 184. Three topics with four tasks each bring that to 199, so a
    // fourth topic is added without tasks and the loop ends.
    for (int t = 0; t < topics.size() && count < 200; ++t) {
      const QString topicId = QStringLiteral("%1-t%2").arg(branchId).arg(t);
      MapNode topic = node(topicId, branchId, topics[t], QStringLiteral("plan"));
      // True for the third topic of branches 1, 4 and 7. The picked topic b2-t1 is not affected.
      topic.collapsed = b % 3 == 1 && t == 2;
      if (t == 0) topic.noteHtml = QStringLiteral("<p>What success looks like</p>");
      if (t == 1) topic.icons = {QStringLiteral("star")};
      if (t == 3) topic.tags = {QStringLiteral("q3")};
      map.nodes.append(topic);
      ++count;
      // The count goes up in the loop header together with k, so the limit is checked again before
      // each task.
      for (int k = 0; k < tasks.size() && count < 200; ++k, ++count)
        map.nodes.append(node(QStringLiteral("%1-k%2").arg(topicId).arg(k), topicId, tasks[k], QStringLiteral("plan")));
    }
  }
  // Added outside the count: the plan sheet has 200 nodes and the document 201.
  map.nodes.append(node(QStringLiteral("risks-root"), std::nullopt, QStringLiteral("Risks"), QStringLiteral("risks")));
  if (coloured) map.displayOptions.edgeColorConfiguration = branchPalette();
  return map;
}

// The window as the user sees it: the screen and, over it, the popup that is open.
QImage grabWithPopup(QWidget& window) {
  // Grabbing a widget renders it and its children, but a popup is a window of its own and would be
  // missing. It is therefore grabbed separately and painted at its place relative to the window;
  // what sticks out beyond the window is cut off by the image.
  QImage image = window.grab().toImage();
  if (QWidget* popup = QApplication::activePopupWidget()) {
    QPainter painter(&image);
    painter.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
  }
  return image;
}

// The stage decides both how the map is prepared and what is done to the open screen before the
// grab. A new value needs a look at each comparison in shoot, as one that matches none of them
// gets a coloured map centred on the picked node.
enum class Stage { plain, contextMenu, actionBar, aiChangeOne, aiChangeThree };

// An AI batch on the picked node as an extend run leaves it: applied, pushed, marked.
void applyAiBatch(AppDatabase& store, UndoHistories& histories, MapDocumentProvider& documents, const QString& picked,
                  bool three) {
  // The single change is a note on the picked node. With three set, two new children follow, which
  // makes a batch of three edits.
  MapEdits edits{MapEdit{.action = MapEditAction::appendNote, .nodeId = picked, .text = QStringLiteral("Ask legal early")}};
  if (three)
    for (const QString& text : {QStringLiteral("Contract review"), QStringLiteral("Data protection check")})
      edits << MapEdit{.action = MapEditAction::addChild, .parentId = picked, .text = text};
  NodeMeasurer measurer;
  // The edits are worked out against the document as the provider has it now, so the map must
  // already be in the store.
  MapEditsApplyResult result = applyMapEdits(store, edits, std::nullopt, documents.document(QStringLiteral("big")),
                                             measurer, QStringLiteral("model"), QStringLiteral("plan"));
  // The marks have to be read from the result before it is moved into the push below.
  AiBatchMarks marks = aiBatchMarks(QStringLiteral("plan"), result);
  // waitFor blocks until the push has finished, so the caller can go on in plain sequential code.
  auto batch = QCoro::waitFor(pushAiBatch(store, histories.queue(QStringLiteral("big")),
                                          &histories.history(QStringLiteral("big")), QStringLiteral("AI changes"),
                                          std::move(result)));
  // Without a pushed batch there is nothing for the marks to belong to, so none are set.
  if (batch) markAiBatch(histories.aiChangeMarkers(), QStringLiteral("big"), batch, std::move(marks));
}

// Takes one picture from a fresh database, services and window, so no selection, edit or popup
// carries over from one picture to the next. The locals are destroyed in reverse order: the
// window, declared last, goes before the services its screen was given, and the store goes before
// the instance, the keys and the directory beneath it.
void shoot(const QString& folder, const QString& name, bool dark, Stage stage) {
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  QTemporaryDir directory;
  SessionKeySlot keys;
  keys.set(MasterKey(QByteArray(32, '\x33')));
  // The path is looked up through a reference, so the directory has to outlive the instance.
  DatabaseInstance instance(keys, [&] { return directory.path(); });
  AppDatabase store(instance);
  const bool aiChange = stage == Stage::aiChangeOne || stage == Stage::aiChangeThree;
  // The context menu pictures use the map without branch colours; the other stages use the
  // coloured one.
  MapDocument map = bigMap(stage != Stage::contextMenu);
  // An AI batch places its new nodes among stored positions, as a map that has been opened has them.
  if (aiChange) map = placeUnpositionedDocumentNodes(map, NodeMeasurer::defaultInstance());
  store.insertMapDocument(map);
  MapDocumentProvider documents(store);
  UndoHistories histories(store, documents);
  EditorClipboard clipboard;
  SheetMeasurers measurers;
  EmbeddingProgressNotifier progress;
  // Both callbacks serve any sheet: the search is a plain text match whatever ids are passed, and
  // the nodes are read from the provider at the time of the call.
  FindInMapControllers find(
      [](const QString&, const QString&) { return std::make_unique<TextMatchSearch>(); },
      [&](const QString& mapId, const QString& sheetId) { return documents.document(mapId).nodesOnSheet(sheetId); },
      progress);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Corvane"));
  auto* stack = new PageStack(new QWidget, &window);
  auto* screen = new MapEditorScreen(MapEditorServices{histories, clipboard, measurers, nullptr, {}, &find, &progress},
                                     QStringLiteral("big"), QStringLiteral("Product launch plan"));
  stack->push(screen);
  window.resize(1280, 800);
  // The window has no layout, so the stack does not follow its size and is resized by hand.
  stack->resize(window.size());
  window.show();
  settle();
  MapEditorCanvas* page = screen->canvasPage();
  // Without animations, centring and fitting take effect at once and the grab cannot catch a
  // movement halfway.
  page->canvas()->setAnimationsEnabled(false);
  const QString picked = QStringLiteral("b2-t1");
  if (stage == Stage::plain)
    page->canvas()->fitToScreen();
  else
    page->canvas()->centreOn(picked);
  settle();
  if (stage == Stage::actionBar) {
    page->canvas()->setSelectedNodeId(picked);
    settle();
  }
  if (aiChange) {
    applyAiBatch(store, histories, documents, picked, stage == Stage::aiChangeThree);
    settle();
    // The page is fetched anew and centred again, since the batch changed the document and added
    // nodes can move the picked one.
    page = screen->canvasPage();
    page->canvas()->centreOn(picked);
    settle();
  }
  if (stage == Stage::contextMenu) {
    // The node's position goes from sheet to canvas coordinates here and to global ones below,
    // which is where a popup opens. The signal is emitted directly, in place of a simulated right
    // click.
    const QPointF at = page->canvas()->screenPointOf(page->canvas()->sheetLayout().positions.value(picked));
    emit page->canvas()->contextMenuRequested(picked, page->canvas()->mapToGlobal(at.toPoint()));
    settle();
  }
  grabWithPopup(window).save(QDir(folder).filePath(name));
  // The popup is closed and its events are handled while the window and the services still exist.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  settle();
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) {
  // On the offscreen platform the screen is as large as a desktop's, so that popups open where they
  // would there instead of being pushed into a small default screen.
  QTemporaryDir config;
  // This has to come before QApplication is constructed, which is when the platform is chosen. The
  // match is exact, so a value that already carries options is left as it is.
  if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen")) {
    QFile file(config.filePath(QStringLiteral("screens.json")));
    file.open(QIODevice::WriteOnly);
    file.write(
        R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96}]})");
    // Closing flushes the file, so the platform plugin finds the whole text when it reads it.
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.fileName()).toLocal8Bit());
  }
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  using corvane::Stage;
  // Five stages in two themes give ten pictures, the theme being part of each name.
  for (const bool dark : {false, true}) {
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    corvane::shoot(folder, QStringLiteral("map_editor_%1.png").arg(theme), dark, Stage::plain);
    corvane::shoot(folder, QStringLiteral("map_editor_menu_%1.png").arg(theme), dark, Stage::contextMenu);
    corvane::shoot(folder, QStringLiteral("map_editor_action_bar_%1.png").arg(theme), dark, Stage::actionBar);
    corvane::shoot(folder, QStringLiteral("map_editor_ai_change_1_%1.png").arg(theme), dark, Stage::aiChangeOne);
    corvane::shoot(folder, QStringLiteral("map_editor_ai_change_3_%1.png").arg(theme), dark, Stage::aiChangeThree);
  }
  return 0;
}
