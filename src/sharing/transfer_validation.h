#pragma once

#include "sharing/share_transfer.h"

#include <QCoroTask>
#include <QStringList>

namespace corvane {

// A received transfer after its repairs, with one warning sentence per repair (or per kind of
// repair with its count), in the order they were made.
struct ValidatedTransfer {
  ShareTransfer transfer;
  QStringList warnings;
};

// Brings rows written by an older schema to the current row format; a transfer of version 10 or
// newer is returned as it is.
ShareTransfer upgradeTransferRows(ShareTransfer transfer);

// Refuses a transfer that is not one map with sheets, or that breaks a limit; then mends the node
// tree, drops links and groupings that point outside the transfer, clears formatting that cannot
// be read and drops tables this build does not sync. Works on its own copy: pass an rvalue to
// spare the copy of every row.
ValidatedTransfer validateShareTransfer(ShareTransfer transfer);

// upgradeTransferRows, then validateShareTransfer, on a worker thread.
QCoro::Task<ValidatedTransfer> checkReceivedTransfer(ShareTransfer transfer);

} // namespace corvane
