// interchange_probe FILE [--export OUT.mm]: imports one .mm or .xmind file as the import does,
// into a temporary encrypted database, loads each map it gives back and prints what each sheet
// holds as one JSON line; a refused file prints {"error":MESSAGE} and exits 1. --export writes
// the first sheet of the first map back as a .mm file.
#include "app/log/app_error.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/import_reading.h"
#include "interchange/importer_registry.h"
#include "model/json_members.h"
#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/master_key.h"
#include "storage/store/session/session_key_slot.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace corvane;

void print(const Json& value) {
  // An indent of -1 puts everything on one line, and the replace handler swaps invalid UTF-8 for a
  // substitute character where dump would otherwise throw.
  std::fputs((value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n").c_str(), stdout);
}

// Counts over all nodes of the sheet, then walks the tree from the root, parents before children,
// to build the outline. The walk keeps its own stack, so a very deep map does not use up the call
// stack.
Json sheetSummary(const MapDocument& document, const MapSheet& sheet) {
  const QList<MapNode> nodes = document.nodesOnSheet(sheet.id);
  QHash<QString, std::vector<qsizetype>> children;
  // Stays -1 when no node matches the sheet's root id; the outline is then empty and the depth 0.
  qsizetype root = -1;
  qint64 notes = 0;
  qint64 details = 0;
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    if (nodes[i].id == sheet.rootNodeId) root = i;
    if (nodes[i].parentId) children[*nodes[i].parentId].push_back(i);
    if (nodes[i].noteHtml) ++notes;
    if (nodes[i].detailHtml) ++details;
  }
  // The store keeps no sibling order of its own: siblings read as on the canvas, the right side
  // (or bottom) first, each side from top to bottom.
  const auto before = [&nodes](qsizetype a, qsizetype b) {
    const MapNode& x = nodes[a];
    const MapNode& y = nodes[b];
    if (x.positionSide != y.positionSide) return x.positionSide == PositionSide::bottomOrRight;
    // A node without a position counts as 0. The stable sort below keeps nodes with equal
    // positions in the order they were loaded.
    return x.positionY.value_or(0) < y.positionY.value_or(0);
  };
  for (auto& siblings : children) std::stable_sort(siblings.begin(), siblings.end(), before);
  Json outline = Json::array();
  qint64 depth = 0;
  std::vector<std::pair<qsizetype, qint64>> stack;
  if (root >= 0) stack.push_back({root, 0});
  while (!stack.empty()) {
    // Copied out by value, because pop_back destroys the entry.
    const auto [index, level] = stack.back();
    stack.pop_back();
    depth = std::max(depth, level);
    // Two spaces per level: a child "A" of the root gives "  A".
    outline.push_back((QString(int(level) * 2, u' ') + nodes[index].text).toStdString());
    const auto& below = children.value(nodes[index].id);
    // Pushed last to first, so the first sibling is taken off the stack first and its whole branch
    // is listed before the next sibling.
    for (auto child = below.rbegin(); child != below.rend(); ++child) stack.push_back({*child, level + 1});
  }
  // The probe test compares the printed line as text, so the keys and their order are part of the
  // result.
  Json summary = Json::object();
  summary["title"] = sheet.title.toStdString();
  summary["nodeCount"] = qint64(nodes.size());
  summary["depth"] = depth;
  summary["notes"] = notes;
  summary["details"] = details;
  summary["relations"] = qint64(document.relationsOnSheet(sheet.id).size());
  summary["outline"] = std::move(outline);
  return summary;
}

int refuse(const QString& message) {
  Json error = Json::object();
  error["error"] = message.toStdString();
  print(error);
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  // Must happen before QGuiApplication is built, since that is when the platform plugin is loaded.
  // Offscreen needs no display, and a value that is already set wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  // Either the file alone or the file, --export and a target. Wrong usage exits with 2, which
  // tells it apart from a refused file's 1.
  if (args.isEmpty() || (args.size() != 1 && !(args.size() == 3 && args[1] == u"--export"))) {
    std::fputs("usage: interchange_probe FILE [--export OUT.mm]\n", stderr);
    return 2;
  }
  QFile file(args[0]);
  if (!file.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("The file could not be opened"));
  const QString name = QFileInfo(args[0]).fileName();
  const ImporterRegistry registry = ImporterRegistry::standard();
  const Importer* importer = registry.forExtension(name);
  if (!importer) return refuse(QStringLiteral("Unsupported format: ") + name);

  // Objects are destroyed in reverse order, so the database and its instance are gone before the
  // folder is deleted.
  QTemporaryDir folder;
  SessionKeySlot keys;
  DatabaseInstance instance(keys, [&folder] { return folder.path(); });
  QByteArray key(32, '\0');
  // fillRange counts 32-bit words: 32 bytes are 8 words.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), key.size() / 4);
  keys.set(MasterKey(key));
  AppDatabase database(instance);
  try {
    NodeMeasurer measurer(QGuiApplication::font());
    Json sheets = Json::array();
    std::optional<MapDocument> first;
    for (const ImportedDocument& read : readImportFile(*importer, file.readAll(), name, measurer)) {
      // Stored and loaded again before it is summed up, so the output shows what the database
      // holds and not what the importer returned.
      database.connection().inTransaction([&] { database.insertMapDocument(read.document); });
      const MapDocument loaded = database.loadMapDocument(read.document.id);
      // Sheets of all maps go into one flat list; a workbook that becomes two maps prints two
      // entries.
      for (const MapSheet& sheet : loaded.sheets) sheets.push_back(sheetSummary(loaded, sheet));
      if (!first) first = loaded;
    }
    // The export runs before anything is printed, so a failed write leaves the error as the only
    // line of output. When no document was read, there is nothing to export.
    if (args.size() == 3 && first) {
      QFile out(args[2]);
      if (!out.open(QIODevice::WriteOnly) || out.write(writeFreeplaneSheet(*first, first->sheets.first().id).toUtf8()) < 0)
        return refuse(QStringLiteral("The exported file could not be written"));
    }
    Json result = Json::object();
    result["sheets"] = std::move(sheets);
    print(result);
    return 0;
  } catch (...) {
    // Anything thrown while reading, storing or exporting ends as one error line and exit code 1.
    return refuse(refusalMessage(std::current_exception()));
  }
}
