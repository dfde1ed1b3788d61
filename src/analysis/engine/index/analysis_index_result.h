#pragma once

#include <QString>

#include <functional>

namespace corvane {

// How a search indexing of a map ended: every node lacking a vector embedded, stopped at a cancel
// check, or failed.
enum class AnalysisIndexEnd { done, skipped, failed };
QString enumName(AnalysisIndexEnd end);

struct AnalysisIndexResult {
  AnalysisIndexEnd end = AnalysisIndexEnd::done;
  int indexed = 0; // nodes embedded and stored
  int total = 0;   // nodes that lacked a vector

  bool operator==(const AnalysisIndexResult&) const = default;
};

// (indexed, total): told once with 0 before the first node, then after each node.
using IndexProgress = std::function<void(int indexed, int total)>;
// Asked before each node: true leaves the rest without a vector.
using IndexCancelCheck = std::function<bool()>;

} // namespace corvane
