#include "apply_fixture.h"

#include "support/await_task.h"
#include "support/captured_log.h"

#include "storage/store/maps/stamped_upserts.h"

#include <algorithm>

namespace corvane::test {

ApplyFixture::ApplyFixture() {
  store.upsertNodes({node("abcdefgh-1", "r", 200, 180).toRow(), node("abcdefgh-2", "r", 200, 300).toRow()});
  MapRelation uses = relation("uses", "a", "b");
  uses.label = QStringLiteral("uses");
  store::upsertStamped(db(), QList<schema::EdgesCompanion>{uses.toRow()});
  store::upsertStamped(db(), QList<schema::SheetsCompanion>{MapSheet{"s2", "m", "Second", "s2root", 1}.toRow()});
  store.upsertNodes({node("s2root", std::nullopt, 0, 0, "m", "s2").toRow(), node("s2kid", "s2root", 200, 0, "m", "s2").toRow()});
  insertMap("other", "os", {node("o1", std::nullopt, 0, 0, "other", "os")});
  documents.invalidate("m");
  newApplyLines();
}

MapEdit edit(MapEditAction action) {
  MapEdit made;
  made.action = action;
  return made;
}

MapEditsApplyResult ApplyFixture::apply(const MapEdits& edits, const MapEditsApplyOptions& options,
                                        const std::optional<QSet<QString>>& toolPapers) {
  return applyMapEdits(store, edits, toolPapers, document(), measurer, "model-x", "s", options);
}

std::shared_ptr<AiEditBatch> ApplyFixture::push(MapEditsApplyResult result, bool withHistory) {
  return awaitTask(pushAiBatch(store, histories.queue("m"), withHistory ? &history() : nullptr, "AI changes",
                               std::move(result)));
}

QStringList ApplyFixture::snapshot() {
  // Besides the revision stamp, a node's modified time is left out: every write of a node, an
  // undo's too, stamps it with the time of that write.
  static const QSet<QString> revision{"origin_id", "rev_author", "rev_counter", "ext_json", "modified_at"};
  QStringList lines;
  for (const QString table : {"nodes", "edges", "ai_contributions"}) {
    for (const sql::SqlRow& row : rows("SELECT * FROM " + table + " ORDER BY id")) {
      QStringList columns = row.keys();
      columns.sort();
      QStringList cells;
      for (const QString& column : columns) {
        if (revision.contains(column)) continue;
        cells << column + "=" + std::visit([](const auto& v) -> QString {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) return "NULL";
          else if constexpr (std::is_same_v<T, QString>) return v;
          else if constexpr (std::is_same_v<T, QByteArray>) return QString::fromLatin1(v.toHex());
          else return QString::number(v);
        }, row.value(column));
      }
      lines << table + ": " + cells.join(", ");
    }
  }
  return lines;
}

QStringList snapshotDifference(const QStringList& expected, const QStringList& actual) {
  QStringList difference;
  for (const QString& line : expected)
    if (!actual.contains(line)) difference << "- " + line;
  for (const QString& line : actual)
    if (!expected.contains(line)) difference << "+ " + line;
  return difference;
}

QStringList ApplyFixture::newApplyLines() {
  const QString log = capturedLog();
  const QString fresh = log.mid(logSeen_);
  logSeen_ = log.size();
  QStringList lines;
  for (const QString& line : fresh.split('\n')) {
    const qsizetype at = line.indexOf("[apply]");
    if (at >= 0) lines << line.mid(at);
  }
  return lines;
}

} // namespace corvane::test
