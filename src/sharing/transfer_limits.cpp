/*
 * Holds a transfer to fixed ceilings and throws ShareTooLarge at the first one it breaks.
 * checkTransferLimits drives the small require helpers, first over row and entry counts and then
 * over the lengths of texts and keys. With the counts first, a transfer over a row limit is
 * refused before its text is walked. The helpers change nothing and return nothing, so reaching
 * the end is what tells the caller that the transfer fits.
 */
#include "sharing/transfer_limits.h"

#include "sharing/share_errors.h"

namespace corvane {

namespace {

void requireRows(const ShareTransfer& transfer, std::string_view table, qsizetype limit) {
  const qsizetype rows = transfer.rowCountOf(table);
  if (rows > limit)
    throw ShareTooLarge(QStringLiteral("%1 has %2 rows; the limit is %3")
                            .arg(QString::fromUtf8(table.data(), qsizetype(table.size())))
                            .arg(rows)
                            .arg(limit));
}

// The limit itself still passes: 50,000 entries are accepted and 50,001 throw. `key` only names
// the list in the message.
void requireEntries(const char* key, qsizetype entries) {
  if (entries > kShareMaxListEntries)
    throw ShareTooLarge(QStringLiteral("the file's %1 has %2 entries; the limit is %3")
                            .arg(QLatin1String(key))
                            .arg(entries)
                            .arg(kShareMaxListEntries));
}

void requireField(qsizetype length) {
  if (length > kShareMaxFieldLength)
    throw ShareTooLarge(QStringLiteral("a single field is %1 characters; the limit is %2").arg(length).arg(kShareMaxFieldLength));
}

// Row text is UTF-8 but the limit counts UTF-16 units: 600,000 two-byte letters are 1,200,000
// bytes yet 600,000 units, so they pass.
void requireText(std::string_view utf8) {
  // UTF-16 never takes more units than UTF-8 takes bytes, so short texts need no count.
  if (qsizetype(utf8.size()) > kShareMaxFieldLength) requireField(utf16Length(utf8));
}

void requireTexts(const auto& texts) {
  for (const QString& text : texts) requireField(text.size());
}

} // namespace

qsizetype utf16Length(std::string_view utf8) {
  qsizetype units = 0;
  for (const char c : utf8) {
    // Where char is signed, 0xF0 would be negative and the four-byte test below would fail, hence
    // the cast.
    const auto byte = static_cast<unsigned char>(c);
    // One unit per sequence start, two for the four-byte sequences beyond the BMP.
    if ((byte & 0xC0) != 0x80) ++units;
    // F0 9F 98 80 adds two at F0 and nothing for its three continuation bytes, matching a
    // surrogate pair; C3 A9 adds one.
    if (byte >= 0xF0) ++units;
  }
  return units;
}

void checkTransferLimits(const ShareTransfer& transfer) {
  requireRows(transfer, "nodes", kShareMaxNodes);
  requireRows(transfer, "edges", kShareMaxEdges);
  requireRows(transfer, "boundaries", kShareMaxBoundaries);
  requireRows(transfer, "named_styles", kShareMaxNamedStyles);
  requireRows(transfer, "sheets", kShareMaxSheets);
  if (qsizetype(transfer.tombstones.size()) > kShareMaxTombstones)
    throw ShareTooLarge(QStringLiteral("too many deletion records"));
  // The three tables share one budget: 60,000, 30,000 and 10,000 rows just fit, and one more in
  // any of them throws.
  const qsizetype chatRows = transfer.rowCountOf("node_chat_messages") + transfer.rowCountOf("map_chat_messages") +
                             transfer.rowCountOf("ai_contributions");
  if (chatRows > kShareMaxChatRows) throw ShareTooLarge(QStringLiteral("too many chat and contribution rows"));
  requireEntries("context", transfer.context.entries().size());
  if (transfer.since) requireEntries("since", transfer.since->entries().size());
  requireEntries("sheetOriginIds", qsizetype(transfer.scope.sheetOriginIds.size()));
  requireEntries("anchorOriginIds", qsizetype(transfer.scope.anchorOriginIds.size()));
  requireEntries("ancestorOriginIds", transfer.scope.ancestorOriginIds.size());
  requireEntries("memberOriginIds", qsizetype(transfer.scope.memberOriginIds.size()));

  for (const ShareTable& table : transfer.tables) {
    requireText(table.name);
    for (const ShareRow& row : table.rows)
      for (const auto& [column, value] : row.items()) {
        requireText(column);
        // get_ref reads the string in place but throws for another type, so is_string has to be
        // asked first.
        if (value.is_string()) requireText(value.get_ref<const std::string&>());
      }
  }
  requireTexts(QStringList{transfer.appVersion, transfer.senderParticipantId, transfer.kind, transfer.scope.mapOriginId});
  for (const auto& [participant, counter] : transfer.context.entries()) requireField(participant.size());
  if (transfer.since)
    for (const auto& [participant, counter] : transfer.since->entries()) requireField(participant.size());
  requireTexts(transfer.scope.sheetOriginIds);
  requireTexts(transfer.scope.anchorOriginIds);
  requireTexts(transfer.scope.ancestorOriginIds);
  requireTexts(transfer.scope.memberOriginIds);
  for (const ShareTombstone& tombstone : transfer.tombstones)
    requireTexts(QStringList{tombstone.table, tombstone.originId, tombstone.stamp.author});
}

} // namespace corvane
