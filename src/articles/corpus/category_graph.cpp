/*
 * Reads category codes and weighted edges from JSON, keeping the entries it can use, and looks up
 * the neighbours of a category. The lookup matches either end of an edge, so a pair needs to be
 * listed only once.
 */
#include "articles/corpus/category_graph.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace corvane {
namespace {

std::optional<QString> textMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

} // namespace

CategoryGraph parseCategoryGraph(const nlohmann::json& value) {
  CategoryGraph graph;
  if (!value.is_object()) return graph;
  if (const auto nodes = value.find("nodes"); nodes != value.end() && nodes->is_array()) {
    for (const auto& node : *nodes) {
      if (!node.is_object()) continue;
      if (const auto code = textMember(node, "code")) graph.codes.insert(*code);
    }
  }
  if (const auto edges = value.find("edges"); edges != value.end() && edges->is_array()) {
    for (const auto& edge : *edges) {
      if (!edge.is_object()) continue;
      const auto papers = edge.find("papers");
      // To the JSON library 3 is an integer and 3.0 is not, so an edge with 3.0 is dropped.
      if (papers == edge.end() || !papers->is_number_integer()) continue;
      // An unsigned count past the signed range is no count this graph can compare.
      if (papers->is_number_unsigned() && papers->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) continue;
      // An edge with a missing end is still stored; relatedCategories passes over it.
      graph.edges.push_back({textMember(edge, "source"), textMember(edge, "target"), papers->get<qint64>()});
    }
  }
  return graph;
}

std::vector<std::pair<QString, qint64>> relatedCategories(const CategoryGraph& graph, const QString& category, int limit) {
  std::vector<std::pair<QString, qint64>> related;
  for (const CategoryEdge& edge : graph.edges) {
    // An edge from a category to itself is added once, because the second test is an else.
    if (edge.source == category && edge.target) related.emplace_back(*edge.target, edge.papers);
    else if (edge.target == category && edge.source) related.emplace_back(*edge.source, edge.papers);
  }
  std::stable_sort(related.begin(), related.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  // A negative limit counts as 0; converted to size_t directly, it would become huge and cut
  // nothing.
  if (related.size() > std::size_t(std::max(limit, 0))) related.resize(std::size_t(std::max(limit, 0)));
  return related;
}

} // namespace corvane
