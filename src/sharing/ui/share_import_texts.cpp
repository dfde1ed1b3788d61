/*
 * Builds the user-facing texts of a share import from a merge plan and the incoming tables. The
 * title is looked up first and then passed into the message, while the history label needs the
 * plan alone. Message and label take updates plus deletions from one helper, so both report the
 * same number of changes.
 */
#include "sharing/ui/share_import_texts.h"

#include "storage/store/app_database.h"

#include <algorithm>

namespace corvane {

namespace {

qsizetype changedRows(const MergePlan& plan) {
  return qsizetype(plan.updates.size() + plan.deletes.size());
}

QString counted(qsizetype count, const QString& singular) {
  return QString::number(count) + QLatin1Char(' ') + singular + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString quotedTitle(const QString& title) {
  return QStringLiteral("\u201C") + title + QStringLiteral("\u201D");
}

QString shareImportTitle(AppDatabase& database, const std::optional<QString>& localMapId, const ShareTransfer& transfer) {
  if (localMapId) {
    if (const auto row = database.getMapRow(*localMapId)) return row->title;
  }
  for (const ShareTable& table : transfer.tables) {
    // An empty maps table is passed over. The first one with rows decides: a missing, non-text or
    // empty title in its first row ends the search with the fallback.
    if (table.name != "maps" || table.rows.empty()) continue;
    const auto title = table.rows.front().find("title");
    if (title != table.rows.front().end() && title->is_string() && !title->get<std::string>().empty())
      return QString::fromStdString(title->get<std::string>());
    break;
  }
  return QStringLiteral("the shared map");
}

QString shareImportMessage(const MergePlan& plan, const QString& title) {
  const qsizetype added = qsizetype(plan.adds.size());
  if (const qsizetype changed = changedRows(plan); changed != 0)
    return QStringLiteral("Updated %1 \u2014 %2 added, %3 changed.").arg(quotedTitle(title)).arg(added).arg(changed);
  // Reached only when nothing was updated or deleted. Three added rows, two of them nodes, read "2
  // nodes"; three without a node read "3 items".
  const qsizetype nodes = std::count_if(plan.adds.begin(), plan.adds.end(), [](const RowChange& add) { return add.table == "nodes"; });
  const QString what = nodes > 0 ? counted(nodes, QStringLiteral("node")) : counted(added, QStringLiteral("item"));
  return QStringLiteral("Added %1 to %2.").arg(what, quotedTitle(title));
}

QString shareImportLabel(const MergePlan& plan) {
  const qsizetype added = qsizetype(plan.adds.size());
  if (const qsizetype changed = changedRows(plan); changed != 0)
    return QStringLiteral("Import (%1 added, %2 changed)").arg(added).arg(changed);
  return QStringLiteral("Import (%1 added)").arg(added);
}

} // namespace corvane
