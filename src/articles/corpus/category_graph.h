#pragma once

#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// A pair of categories and the number of papers they share; an end that was no text is none.
struct CategoryEdge {
  std::optional<QString> source;
  std::optional<QString> target;
  qint64 papers = 0;
};

// The dataset's "categories.json": the known category codes and the edges with an integer count.
struct CategoryGraph {
  QSet<QString> codes;
  std::vector<CategoryEdge> edges;
};

// Members of the wrong kind read as absent, so a broken file gives fewer codes and edges.
CategoryGraph parseCategoryGraph(const nlohmann::json& value);

// The categories sharing papers with `category`, most papers first (ties keep the file's
// order), at most `limit`.
std::vector<std::pair<QString, qint64>> relatedCategories(const CategoryGraph& graph, const QString& category, int limit);

} // namespace corvane
