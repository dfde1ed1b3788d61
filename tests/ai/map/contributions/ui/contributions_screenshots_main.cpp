// Writes screenshots of the node properties panel's AI contributions, light and dark, with no
// rows and with a row of every kind, at the panel's narrowest and widest, into the folder given
// as the first argument; for looking at by eye, not a test.
#include "app/ui/theme.h"
#include "editor/editors/ui/node_properties_panel.h"
#include "platform/url_launcher.h"
#include "screenshots_main.h"
#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"
#include "support/temp_database.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>

namespace corvane {
namespace {

// An encrypted database holding map "m" with the root "r" and its child "a", whose AI
// contributions the panel lists.
class ShotDatabase {
 public:
  // The key slot is handed over empty and filled first thing in the body, before the insert that
  // needs the database. The folder is asked for through the lambda, which reads directory_, a
  // member already built by then.
  ShotDatabase() : instance_(keys_, [this] { return directory_.path(); }), store_(instance_) {
    keys_.set(MasterKey(test::TempDatabase::key()));
    MapDocument map;
    map.id = QStringLiteral("m");
    map.title = QStringLiteral("Mobile app");
    map.createdAt = map.modifiedAt = QDateTime::currentDateTimeUtc();
    map.sheets.append({QStringLiteral("s"), map.id, QStringLiteral("Sheet"), QStringLiteral("r"), 0});
    for (const auto& [id, parent, text] :
         {std::tuple{"r", "", "Mobile app"}, std::tuple{"a", "r", "Quarterly roadmap"}}) {
      MapNode node;
      node.id = QString::fromLatin1(id);
      node.mapId = map.id;
      node.sheetId = QStringLiteral("s");
      // Only a non-empty parent is written; otherwise parentId keeps its default, which makes the
      // node a root.
      if (*parent) node.parentId = QString::fromLatin1(parent);
      node.text = QString::fromLatin1(text);
      node.createdAt = node.modifiedAt = map.createdAt;
      map.nodes.append(node);
    }
    store_.insertMapDocument(map);
  }

  sql::Connection& connection() { return store_.connection(); }

  // Ages are counted back from the real time, so the panel's own clock shows them as intended. A
  // null preview is stored as a default SqlValue, while an empty but non-null string would be
  // stored as text.
  void add(const QString& type, const QString& model, qint64 secondsAgo, const QString& preview) {
    connection().write(
        QStringLiteral("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at, "
                       "content_preview) VALUES (?, 'a', 'm', ?, ?, ?, ?)"),
        {QStringLiteral("c%1").arg(++count_), type, model, QDateTime::currentSecsSinceEpoch() - secondsAgo,
         preview.isNull() ? sql::SqlValue() : sql::SqlValue(preview)},
        {QStringLiteral("ai_contributions"), sql::ChangeKind::insert});
  }

  // The ages run through the forms a time can take: 20 s is "just now", then minutes, hours and
  // days, and from seven days on a date. The long preview gives the panel something to cut, the
  // angle brackets show whether markup stays literal, and the last row joins a type outside the
  // usual five with a blank preview.
  void addEveryKind() {
    add(QStringLiteral("child_node"), QStringLiteral("qwen2.5:7b"), 20, QStringLiteral("Release checklist"));
    add(QStringLiteral("detail"), QStringLiteral("qwen2.5:7b"), 42 * 60,
        QStringLiteral("Covers the beta for the testers in March and the public launch once the store review "
                       "is through, which usually takes a week, and the translation of the onboarding."));
    add(QStringLiteral("note"), QStringLiteral("claude-sonnet"), 5 * 3600, QStringLiteral("<b>x</b> & y"));
    add(QStringLiteral("link"), QStringLiteral("gpt-4o <mini>"), 3 * 86400, QStringLiteral("https://example.com/docs"));
    add(QStringLiteral("paper"), QStringLiteral("qwen2.5:7b"), 9 * 86400,
        QStringLiteral("Attention is all you need"));
    add(QStringLiteral("outline"), QStringLiteral("a-model-from-a-newer-version"), 40 * 86400, QStringLiteral("  "));
  }

 private:
  // The order matters: each later object leans on earlier ones, and destruction runs backwards, so
  // the folder is removed only after the store and the instance are gone.
  QTemporaryDir directory_;
  SessionKeySlot keys_;
  DatabaseInstance instance_;
  AppDatabase store_;
  int count_ = 0;
};

// Builds a new database for each picture, so no rows carry over from the one before.
void shoot(const QString& folder, const QString& name, QSize window, bool maximised, bool everyKind, bool dark) {
  // Set before any widget exists, so that colours taken from the palette during construction
  // already belong to the right theme.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  ShotDatabase database;
  if (everyKind) database.addEveryKind();
  DesktopUrlLauncher links;
  QWidget parent;
  parent.resize(window);
  parent.show();
  MapNode node;
  node.id = QStringLiteral("a");
  node.mapId = QStringLiteral("m");
  node.text = QStringLiteral("Quarterly roadmap");
  // Lives on the stack although it has a parent. Being declared after the parent it is destroyed
  // first and leaves the parent's list of children; the other way round, the parent would delete
  // it a second time. The database and the links it was given outlive it too.
  NodePropertiesPanel panel(node, {links, &database.connection()}, true, &parent);
  panel.show();
  if (maximised) panel.setMaximised(true);
  // Handling one event can post others, such as a new layout after a resize, so several rounds are
  // run for the panel to settle.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  // processEvents() leaves deferred deletions alone here, so they are sent by hand; otherwise
  // widgets passed to deleteLater() would still be there when the picture is taken.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  panel.grab().save(QDir(folder).filePath(name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"))));
}

void shootAll(const QString& folder, bool dark) {
  // The window size sets the case: 400 pixels wide for the narrowest panel, 1280 and maximised for
  // the widest. The name becomes the start of the file name, as in contributions_none_dark.png.
  shoot(folder, QStringLiteral("contributions_none"), QSize(1000, 700), false, false, dark);
  shoot(folder, QStringLiteral("contributions_narrowest"), QSize(400, 900), false, true, dark);
  shoot(folder, QStringLiteral("contributions_normal"), QSize(1000, 900), false, true, dark);
  shoot(folder, QStringLiteral("contributions_widest"), QSize(1280, 900), true, true, dark);
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
