#pragma once

#include <QString>

namespace corvane {

// What a screen says while a model's tool runs: "Reading arXiv: " and the tool's name without its
// "arxiv_" prefix, underscores as spaces, then "…".
QString toolProgressLabel(const QString& toolName);

} // namespace corvane
