#pragma once

#include "model/commands/undo_histories.h"
#include "sharing/merge_apply.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace corvane::test {

// The rows of one map in the nine synced tables as every copy should hold them: table -> origin
// id -> the row in its travelling form (references, id lists and node links as origin ids),
// without the columns that are this copy's own (ids, ext_json, embeddings, and the map row's
// opening, edit and sharing bookkeeping).
using ComparableRows = std::map<std::string, std::map<QString, std::string>>;

// Lines naming every row and column where two copies differ; empty when they agree.
QStringList differencesBetween(const ComparableRows& a, const ComparableRows& b);

// What a received file did.
struct ReceivedFile {
  MergePlan plan;
  std::optional<AppliedImport> applied;  // none when there was nothing to do
};

// One copy of the application: its own encrypted database, map store, documents and undo
// histories. Maps and rows are named by origin id, the name both copies share.
class Replica {
 public:
  Replica();
  ~Replica();

  AppDatabase& store() { return store_; }
  UndoHistories& histories() { return *histories_; }
  // Runs one statement as written, for times and states a case sets by hand.
  void sql(const QString& statement, const sql::SqlArgs& args = {});

  QString mapIdOf(const QString& mapOrigin);
  QString localIdOf(const QString& mapOrigin, const QString& table, const QString& origin);
  std::optional<QString> originOfLocal(const QString& mapOrigin, const QString& table, const QString& localId);

  // Edits, each through the map's undo history (nodes) or as one stamped store write.
  QString addChild(const QString& mapOrigin, const QString& parentOrigin, const QString& text);
  void rename(const QString& mapOrigin, const QString& nodeOrigin, const QString& text);
  void move(const QString& mapOrigin, const QString& nodeOrigin, const QString& newParentOrigin);
  void remove(const QString& mapOrigin, const QString& nodeOrigin);
  void undo(const QString& mapOrigin);
  void redo(const QString& mapOrigin);
  void renameSheet(const QString& mapOrigin, const QString& sheetOrigin, const QString& title);
  void relabel(const QString& mapOrigin, const QString& edgeOrigin, const QString& label);
  QString addMapChat(const QString& mapOrigin, const QString& content);

  // The share file of the whole map, or of the branches below the anchors.
  QByteArray share(const QString& mapOrigin, const QStringList& anchorOrigins = {});
  // Opens, checks, plans and applies the file the way the import does; `asCopy` imports it as a
  // separate map.
  ReceivedFile receive(const QByteArray& file, bool asCopy = false);
  RevertOutcome revert(const AppliedImport& applied);
  AppliedImport reapply(const AppliedImport& earlier);

  ComparableRows rowsOf(const QString& mapOrigin);
  // Every row of the map's tables and of the sharing tables exactly as stored, ids included, but
  // for the named columns ("table.column"); each table's rows sorted.
  std::map<QString, QStringList> storedRows(const QSet<QString>& leftOut = {});
  // One column of a node, read by origin ids: node_text, parent_id (as an origin id), rev_author
  // and rev_counter.
  struct NodeState {
    QString text;
    std::optional<QString> parent;
    VersionStamp stamp;
    bool operator==(const NodeState&) const = default;
  };
  std::optional<NodeState> node(const QString& mapOrigin, const QString& nodeOrigin);
  VersionVector vectorOf(const QString& mapOrigin);
  QString participantOf(const QString& mapOrigin);

 private:
  MapNode loadNode(const QString& mapId, const QString& nodeId);

  QTemporaryDir directory_;
  SessionKeySlot keys_;
  DatabaseInstance instance_;
  AppDatabase store_;
  std::unique_ptr<MapDocumentProvider> documents_;
  std::unique_ptr<UndoHistories> histories_;
};

void PrintTo(const Replica::NodeState& state, std::ostream* out);

} // namespace corvane::test
