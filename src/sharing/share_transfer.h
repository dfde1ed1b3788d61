#pragma once

#include "storage/store/maps/version_vector.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// One row on the wire: column name to a text, number, boolean or null, in the order the row was
// built (the table's columns, then its ext_json keys) or written. A key is found by a linear
// search, so code reading rows looks up a fixed set of columns, never each key of a row in turn.
using ShareRow = nlohmann::ordered_json;

struct ShareTable {
  std::string name;
  std::vector<ShareRow> rows;

  bool operator==(const ShareTable&) const = default;
};

// Which part of the map travels: the whole map, or branches with the chain above them.
struct ShareScope {
  QString mapOriginId;
  std::set<QString> sheetOriginIds;
  std::set<QString> anchorOriginIds;
  QStringList ancestorOriginIds;  // root first
  std::set<QString> memberOriginIds;
  bool whole = false;

  nlohmann::ordered_json toJson() const;
  static ShareScope fromJson(nlohmann::ordered_json& json);
  bool operator==(const ShareScope&) const = default;
};

// A deletion on the sender's side.
struct ShareTombstone {
  QString table;
  QString originId;
  VersionStamp stamp;
  QDateTime deletedAt;

  nlohmann::ordered_json toJson() const;
  static ShareTombstone fromJson(nlohmann::ordered_json& json);
  bool operator==(const ShareTombstone&) const = default;
};

// The contents of a share manifest: rows of the synced tables keyed by origin ids, tombstones,
// the sender's version vectors, the scope and the sender.
struct ShareTransfer {
  QString appVersion;
  qint64 dbSchemaVersion = 14;
  QDateTime exportedAt;
  QString senderParticipantId;
  VersionVector context;
  ShareScope scope;
  std::vector<ShareTable> tables;
  std::vector<ShareTombstone> tombstones;
  std::optional<QDateTime> tombstoneHorizon;
  QString kind = QStringLiteral("snapshot");
  std::optional<VersionVector> since;

  // The rows of `name`, or null when the transfer has no such table.
  const std::vector<ShareRow>* rowsOf(std::string_view name) const;
  qsizetype rowCountOf(std::string_view name) const;

  // The compact manifest text, keys in their fixed order. Rows are written straight from the
  // transfer, never copied into an ordered document first.
  std::string toJsonText() const;
  // The same manifest as a document.
  nlohmann::ordered_json toJson() const;
  // Reads a received manifest, refusing in a fixed order (format, contracts, counts, then the
  // type of every value read). Consumes `json`: rows are moved out, not copied.
  static ShareTransfer fromJson(nlohmann::ordered_json& json);

  bool operator==(const ShareTransfer&) const = default;
};

} // namespace corvane
