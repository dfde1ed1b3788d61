#pragma once

#include "sharing/merge_plan.h"
#include "sharing/share_transfer.h"

#include <QString>

#include <optional>

namespace corvane {

class AppDatabase;

// A map title as user texts show it, between curly quotes.
QString quotedTitle(const QString& title);

// The title the review and the messages name: the local map's when it exists, else the first
// incoming maps row's non-empty title, else "the shared map".
QString shareImportTitle(AppDatabase& database, const std::optional<QString>& localMapId, const ShareTransfer& transfer);

// The message bar's sentence after an applied import. Updates and deletions count rows of every
// table; additions count nodes, or rows as "items" when no node came.
QString shareImportMessage(const MergePlan& plan, const QString& title);

// The history entry's label, counting rows of every table.
QString shareImportLabel(const MergePlan& plan);

} // namespace corvane
