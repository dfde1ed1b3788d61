#pragma once

#include <QString>

#include <optional>

namespace corvane {

// What a share would carry, as counted when the share dialog opens.
struct ShareScopeCounts {
  int nodeCount = 0;
  int ancestorCount = 0;
};

// The share dialog's first line: "Preparing…" until counted, then how many nodes travel under
// which node (and how many parents come along), or that the whole map does. An absent or blank
// node title reads "the selected node".
QString shareScopeLine(bool branch, const std::optional<ShareScopeCounts>& counts, const QString& mapTitle,
                       const std::optional<QString>& nodeTitle);

// For a branch with parents, that they travel whole; none otherwise.
std::optional<QString> shareAncestorsLine(bool branch, const std::optional<ShareScopeCounts>& counts);

// The share file's base name before sanitising: a branch's node title, else the map title.
QString shareFileBaseTitle(bool branch, const QString& mapTitle, const std::optional<QString>& nodeTitle);

} // namespace corvane
