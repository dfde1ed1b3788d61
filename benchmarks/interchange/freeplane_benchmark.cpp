// The Freeplane writer beside the floor of a bare QXmlStreamWriter writing the same elements and
// attributes, for sheets of 1,000 to 100,000 nodes; and a backup of 20 maps of 10,000 nodes
// (loading, writing every sheet, saving the files whole) beside loading them and saving the same
// bytes with QSaveFile. "nodes" counts the nodes written per second.
#include "interchange/backup_files.h"
#include "interchange/freeplane/freeplane_values.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/whole_file_write.h"
#include "unlocked_database.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <memory>

namespace corvane {
namespace {

QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

// One sheet: a tree of nodes four wide with styles and tags, a note on one node in ten and a
// relation from one node in twenty.
MapDocument sheetOf(const QString& mapId, int nodeCount) {
  MapDocument document;
  document.id = mapId;
  document.title = QStringLiteral("Large");
  document.createdAt = document.modifiedAt = at(1'700'000'000);
  const QString sheet = mapId + QStringLiteral("-s");
  // Ids carry the map's id, so the sheets of several maps can share one database without clashing:
  // node 12 of map3 is "map3-n12".
  const auto id = [&](int i) { return mapId + QStringLiteral("-n%1").arg(i); };
  document.sheets.append({sheet, mapId, QStringLiteral("Sheet"), id(0), 0});
  document.nodes.reserve(nodeCount);
  for (int i = 0; i < nodeCount; ++i) {
    MapNode node;
    node.id = id(i);
    node.mapId = mapId;
    node.sheetId = sheet;
    // Node i hangs under node (i - 1) / 4, so nodes 1 to 4 are children of node 0 and nodes 5 to 8
    // of node 1. A parent always precedes its children in the list, and node 0 alone has no
    // parent, matching the root id given to the sheet.
    if (i > 0) node.parentId = id((i - 1) / 4);
    node.text = QStringLiteral("Node number %1 with a title of ordinary length").arg(i);
    // Each node gets its own second: node 5 is written as 1700000005000 milliseconds.
    node.createdAt = node.modifiedAt = at(1'700'000'000 + i);
    node.style.color = QStringLiteral("#336699");
    node.style.shape = NodeShape::roundRect;
    node.style.fontSize = 12.5;
    node.style.bold = i % 3 == 0;
    node.tags = {QStringLiteral("tag%1").arg(i % 7), QStringLiteral("common")};
    if (i % 10 == 0) node.noteHtml = QStringLiteral("<p>A note with <b>some</b> markup</p>");
    node.positionX = i * 1.5;
    node.positionY = i * -0.5;
    document.nodes.append(node);
    // Nodes 1, 21, 41 and so on are sources, pointing at nodes 0, 7 and 13. Since i / 3 is below i
    // here, the target is always on the sheet.
    if (i % 20 == 1) document.relations.append({node.id + QStringLiteral("-r"), mapId, sheet, node.id, id(i / 3), std::nullopt, {}});
  }
  return document;
}

// The floor: the same elements and attribute values through QXmlStreamWriter, walked with a stack.
QByteArray bareXml(const MapDocument& document) {
  // Both hashes hold pointers into `document`, which must outlive them and stay unmodified. Lists
  // keep the document's order, so siblings are written in that order.
  QHash<QString, QList<const MapNode*>> children;
  QHash<QString, QList<const MapRelation*>> outgoing;
  for (const MapNode& node : document.nodes) {
    if (node.parentId) children[*node.parentId].append(&node);
  }
  for (const MapRelation& relation : document.relations) outgoing[relation.sourceId].append(&relation);
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(2);
  xml.writeStartElement("map");
  xml.writeAttribute("version", "freeplane 1.12.1");
  // A node is visited twice: once to open its element and push its children, once to close it
  // after all its descendants are written.
  struct Step {
    const MapNode* node;
    bool closing;
  };
  // Starts from the first node, so the document must not be empty and its root must come first, as
  // `sheetOf` arranges.
  std::vector<Step> stack{{&document.nodes.first(), false}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    if (step.closing) {
      xml.writeEndElement();
      continue;
    }
    const MapNode& node = *step.node;
    xml.writeStartElement("node");
    xml.writeAttribute("TEXT", node.text);
    xml.writeAttribute("ID", freeplaneNodeId(node.id));
    xml.writeAttribute("CREATED", QString::number(node.createdAt.toMSecsSinceEpoch()));
    xml.writeAttribute("MODIFIED", QString::number(node.modifiedAt.toMSecsSinceEpoch()));
    xml.writeAttribute("POSITION", QStringLiteral("bottom_or_right"));
    // Color, font size and both positions are dereferenced unchecked; `sheetOf` sets them on every
    // node.
    xml.writeAttribute("COLOR", *node.style.color);
    xml.writeAttribute("STYLE", QStringLiteral("bubble"));
    xml.writeAttribute("TAGS", node.tags.join(u'\n'));
    // Attributes written after an empty element belong to it, so the node's own attributes have to
    // be complete before this point.
    xml.writeEmptyElement("font");
    xml.writeAttribute("SIZE", formatFreeplaneNumber(*node.style.fontSize));
    if (node.style.bold) xml.writeAttribute("BOLD", "true");
    if (node.noteHtml) {
      xml.writeStartElement("richcontent");
      xml.writeAttribute("TYPE", "NOTE");
      xml.writeStartElement("html");
      xml.writeStartElement("body");
      xml.writeStartElement("p");
      // The note's markup is escaped here, so its tags end up as character data inside the one
      // paragraph element.
      xml.writeCharacters(*node.noteHtml);
      xml.writeEndElement();
      xml.writeEndElement();
      xml.writeEndElement();
      xml.writeEndElement();
    }
    for (const MapRelation* relation : outgoing.value(node.id)) {
      xml.writeEmptyElement("arrowlink");
      xml.writeAttribute("DESTINATION", freeplaneNodeId(relation->targetId));
      xml.writeAttribute("SHAPE", "CUBIC_CURVE");
      xml.writeAttribute("TRANSPARENCY", "255");
      xml.writeAttribute("STARTARROW", "NONE");
      xml.writeAttribute("ENDARROW", "DEFAULT");
    }
    xml.writeEmptyElement("corvane");
    // Node 2, at 3 and -1, gives {"x":3,"y":-1}, whose quotes the writer escapes inside the
    // attribute.
    xml.writeAttribute("DATA", QStringLiteral("{\"x\":%1,\"y\":%2}").arg(*node.positionX).arg(*node.positionY));
    // The closing step goes under the children, and the children go on in reverse, because the
    // last one pushed is popped first. After node 0 the stack holds its close, then 4, 3, 2, 1,
    // and node 1 is written next.
    stack.push_back({&node, true});
    const auto& below = children.value(node.id);
    for (auto child = below.rbegin(); child != below.rend(); ++child) stack.push_back({*child, false});
  }
  xml.writeEndElement();
  return bytes;
}

void BM_WriteFreeplaneSheet(benchmark::State& state) {
  const MapDocument document = sheetOf(QStringLiteral("m"), int(state.range(0)));
  // The conversion to UTF-8 is timed too, since the floor also ends in UTF-8 bytes. "m-s" is the
  // sheet id `sheetOf` derives from "m".
  for (auto _ : state) benchmark::DoNotOptimize(writeFreeplaneSheet(document, QStringLiteral("m-s")).toUtf8());
  // The count is per round; the library multiplies it by the rounds and divides by the time, so
  // 10,000 nodes in 20 ms show as 500,000 per second.
  state.counters["nodes"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteFreeplaneSheet)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_BareXmlStreamWriterFloor(benchmark::State& state) {
  const MapDocument document = sheetOf(QStringLiteral("m"), int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bareXml(document));
  state.counters["nodes"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareXmlStreamWriterFloor)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

constexpr int kBackupMaps = 20;
constexpr int kBackupNodes = 10'000;

// An unlocked database holding the 20 maps, and a folder to write the backup into.
struct BackupBench : bench::UnlockedDatabase {
  BackupBench() {
    for (int i = 0; i < kBackupMaps; ++i) {
      ids << QStringLiteral("map%1").arg(i);
      store.insertMapDocument(sheetOf(ids.last(), kBackupNodes));
    }
  }
  QList<MapDocument> loadAll() {
    QList<MapDocument> documents;
    for (const QString& id : ids) documents.append(store.loadMapDocument(id));
    return documents;
  }

  QTemporaryDir out;
  QStringList ids;
};

// Filled on the first call, which both backup benchmarks make before their timed loop, and shared
// by them afterwards.
BackupBench& backupBench() {
  static BackupBench bench;
  return bench;
}

void BM_BackupTwentyMaps(benchmark::State& state) {
  BackupBench& bench = backupBench();
  for (auto _ : state) {
    // Loading happens inside the timed loop, so each round pays for it as the floor's rounds do.
    const QList<BackupFile> files = buildFolderExportFiles(bench.loadAll());
    for (const BackupFile& file : files) writeWholeFile(QDir(bench.out.path()).filePath(file.fileName), file.bytes);
  }
  state.counters["nodes"] = benchmark::Counter(double(kBackupMaps * kBackupNodes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BackupTwentyMaps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupFloorLoadAndSaveFile(benchmark::State& state) {
  BackupBench& bench = backupBench();
  // Built once, untimed: the floor needs the finished bytes but must not pay for producing them.
  const QList<BackupFile> files = buildFolderExportFiles(bench.loadAll());
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.loadAll());
    for (const BackupFile& file : files) {
      QSaveFile saved(QDir(bench.out.path()).filePath(file.fileName));
      // An open, a short write or a commit that fails marks the run as an error. `commit` is what
      // puts the file in place under its final name; without it the written data is discarded.
      if (!saved.open(QIODevice::WriteOnly) || saved.write(file.bytes) != file.bytes.size() || !saved.commit())
        state.SkipWithError("write failed");
    }
  }
  state.counters["nodes"] = benchmark::Counter(double(kBackupMaps * kBackupNodes), benchmark::Counter::kIsIterationInvariantRate);
}
// Both backup benchmarks run exactly three rounds instead of a number the library picks from the
// elapsed time.
BENCHMARK(BM_BackupFloorLoadAndSaveFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace corvane
