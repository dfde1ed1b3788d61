/*
 * Builds the share dialog's sentences and the file's base name from the counts and titles passed
 * in. The functions keep no state, so they can be called again whenever the counts arrive or the
 * choice between branch and map changes.
 */
#include "sharing/share_scope_lines.h"

namespace corvane {

namespace {

// The s goes on the end of the whole noun: 1 gives "1 parent node", 0 gives "0 parent nodes".
QString counted(int count, const QString& noun) {
  return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

std::optional<QString> ownTitle(const std::optional<QString>& nodeTitle) {
  if (!nodeTitle || nodeTitle->trimmed().isEmpty()) return std::nullopt;
  return nodeTitle->trimmed();
}

} // namespace

QString shareScopeLine(bool branch, const std::optional<ShareScopeCounts>& counts, const QString& mapTitle,
                       const std::optional<QString>& nodeTitle) {
  if (!counts) return QStringLiteral("Preparing\u2026");
  if (!branch) return counted(counts->nodeCount, QStringLiteral("node")) + QStringLiteral(" \u2014 the whole of ") + quoted(mapTitle) + QLatin1Char('.');
  // With 3 nodes, 1 ancestor and the title " Rent ", the line reads: 3 nodes under "Rent", plus 1
  // parent node up to the root.
  QString line = counted(counts->nodeCount, QStringLiteral("node")) + QStringLiteral(" under ") +
                 quoted(ownTitle(nodeTitle).value_or(QStringLiteral("the selected node")));
  if (counts->ancestorCount > 0)
    line += QStringLiteral(", plus ") + counted(counts->ancestorCount, QStringLiteral("parent node")) + QStringLiteral(" up to the root");
  return line + QLatin1Char('.');
}

std::optional<QString> shareAncestorsLine(bool branch, const std::optional<ShareScopeCounts>& counts) {
  if (!branch || !counts || counts->ancestorCount <= 0) return std::nullopt;
  return QStringLiteral("The ") + counted(counts->ancestorCount, QStringLiteral("parent node")) +
         QStringLiteral(" above it travel in full, with their notes and chat.");
}

QString shareFileBaseTitle(bool branch, const QString& mapTitle, const std::optional<QString>& nodeTitle) {
  if (!branch) return mapTitle;
  // A blank branch title falls back to the map's title here, not to "the selected node" as in the
  // dialog line.
  return ownTitle(nodeTitle).value_or(mapTitle);
}

} // namespace corvane
