#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/engine/project/expansion_records.h"

#include <nlohmann/json.hpp>

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

struct ChildrenCheck {
  // Every item when no problem was found, else empty.
  std::vector<ProposedChild> accepted;
  QStringList problems;
};

// The `nodes` of a map_add_nodes call for a target of the lens at `level`: form, count, keys,
// kinds, titles and evidence, which must have been shown to the model in this request.
ChildrenCheck validateProposedChildren(const nlohmann::json& nodes, const LensInfo& lens, const ExpansionTarget& target,
                                       const QSet<QString>& knownKeys, const QSet<QString>& shownPaths);

// The kind of the children of a node at `level`, the last level's kind past the end.
QString childKindAt(const LensInfo& lens, int level);

} // namespace corvane
