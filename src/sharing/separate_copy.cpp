/*
 * Rebuilds a transfer under new ids in two passes. The Renamer's constructor first gives each text
 * origin_id in the tables a new id, then rewrite replaces the ids inside every row. The passes
 * can't be merged, because a row may refer to one that comes later. An id without an entry becomes
 * null in a single value and drops out of a list.
 */
#include "sharing/separate_copy.h"

#include "model/node_links.h"
#include "sharing/row_references.h"

#include <QHash>
#include <QUuid>

namespace corvane {
namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::optional<QString> textOf(const ShareRow& value) {
  if (!value.is_string()) return std::nullopt;
  return QString::fromStdString(value.get_ref<const std::string&>());
}

class Renamer {
 public:
  explicit Renamer(const ShareTransfer& transfer) {
    // The first occurrence of an origin id fixes its new id; rows that repeat it look up the same
    // entry and so still share one id afterwards.
    for (const ShareTable& table : transfer.tables)
      for (const ShareRow& row : table.rows)
        if (const auto it = row.find("origin_id"); it != row.end())
          if (const auto origin = textOf(*it); origin && !ids_.contains(*origin)) ids_.insert(*origin, newId());
  }

  std::optional<QString> newIdOf(const QString& origin) const {
    const auto found = ids_.constFind(origin);
    return found == ids_.constEnd() ? std::nullopt : std::optional(found.value());
  }

  // Unlike newIdOf, this adds an id it does not know, so the copy's scope has a map id even when
  // no row carries it. It must run before the rows are rewritten, or their map_id values would
  // become null in that case.
  QString mapId(const QString& origin) {
    if (!ids_.contains(origin)) ids_.insert(origin, newId());
    return ids_.value(origin);
  }

  ShareRow json(const std::optional<QString>& id) const { return id ? ShareRow(id->toStdString()) : ShareRow(nullptr); }

  void rewrite(const schema::TableDefinition* table, ShareRow& row, const QString& sender) const {
    for (auto& [key, value] : row.items()) {
      const auto text = textOf(value);
      if (key == "origin_id") {
        if (text) value = json(newIdOf(*text));
      } else if (table && isReferenceColumn(*table, key)) {
        // A value that is not text, such as the null parent of a root, is left alone.
        if (text) value = json(newIdOf(*text));
      } else if (table && isIdListColumn(*table, key) && text && !text->isEmpty()) {
        // Parsing without exceptions yields a discarded value for broken JSON; that is no array,
        // so the text stays as it was.
        const auto list = nlohmann::json::parse(text->toStdString(), nullptr, false);
        if (!list.is_array()) continue;
        nlohmann::json ids = nlohmann::json::array();
        // With only "a" in the transfer, ["a","x",3] becomes a list holding just the new id of
        // "a".
        for (const auto& element : list)
          if (element.is_string())
            if (const auto id = newIdOf(QString::fromStdString(element.get<std::string>()))) ids.push_back(id->toStdString());
        value = ids.dump();
      } else if (key == "link" && text) {
        // A link that parseNodeLink does not take for a node link is kept unchanged.
        if (const auto target = parseNodeLink(*text)) {
          const auto id = newIdOf(*target);
          value = id ? ShareRow((QStringLiteral("node:") + *id).toStdString()) : ShareRow(nullptr);
        }
      }
    }
    // Set after the loop, so that no key is added to the row while its items are being walked.
    row["rev_author"] = sender.toStdString();
    row["rev_counter"] = 1;
  }

  template <class Ids>
  Ids renamed(const Ids& ids) const {
    Ids out;
    for (const QString& id : ids)
      if (const auto renamed = newIdOf(id)) {
        // Lists are filled by append and keep their order; sets have no append and take insert.
        if constexpr (requires { out.append(*renamed); }) out.append(*renamed);
        else out.insert(*renamed);
      }
    return out;
  }

 private:
  QHash<QString, QString> ids_;
};

} // namespace

ShareTransfer asSeparateCopy(const ShareTransfer& transfer) {
  Renamer renamer(transfer);
  ShareTransfer copy;
  copy.appVersion = transfer.appVersion;
  copy.dbSchemaVersion = transfer.dbSchemaVersion;
  copy.exportedAt = transfer.exportedAt;
  copy.senderParticipantId = newId();
  // Covers exactly what rewrite stamps on each row: this sender at counter 1.
  copy.context = VersionVector::fromCounts({{copy.senderParticipantId, 1}});
  copy.scope.mapOriginId = renamer.mapId(transfer.scope.mapOriginId);
  copy.scope.sheetOriginIds = renamer.renamed(transfer.scope.sheetOriginIds);
  copy.scope.anchorOriginIds = renamer.renamed(transfer.scope.anchorOriginIds);
  copy.scope.memberOriginIds = renamer.renamed(transfer.scope.memberOriginIds);
  copy.scope.ancestorOriginIds = renamer.renamed(transfer.scope.ancestorOriginIds);
  copy.scope.whole = transfer.scope.whole;
  copy.tables = transfer.tables;
  for (ShareTable& table : copy.tables) {
    // Null for a name that is not a synced table; rewrite then still renames origin_id and node
    // links, but no references or id lists.
    const schema::TableDefinition* definition = syncedTableNamed(table.name);
    for (ShareRow& row : table.rows) renamer.rewrite(definition, row, copy.senderParticipantId);
  }
  return copy;
}

} // namespace corvane
