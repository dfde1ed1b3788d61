#pragma once

#include "sharing/share_transfer.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace corvane {

class AppDatabase;

// The transfer of a whole map (no anchors) or of the branches below `anchorNodeIds` with the
// chain above them, every row and reference in origin ids, with all of the map's tombstones.
// Marks the map shared at `builtAt` first, so its deletions leave tombstones from then on even if
// no file is written. Runs on the database's thread, giving the event loop a turn between
// statements and between batches of rows. Database failures pass through; a map that is not
// stored fails with StateError, a tree the other copy would rearrange with ShareTooLarge.
QCoro::Task<ShareTransfer> buildShareTransfer(AppDatabase& database, QStringList anchorNodeIds, QString mapId,
                                              QDateTime builtAt = QDateTime::currentDateTimeUtc());

} // namespace corvane
