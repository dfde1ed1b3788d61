// What a model sends the map and code tools is outside input: the first line is read as a file
// glob and as a search pattern, the rest as the "nodes" of map_add_nodes. Each check answers,
// never fails, and keeps its promises on any input.
#include "analysis/engine/tools/code_patterns.h"
#include "analysis/engine/tools/map_rules.h"
#include "analysis/engine/tools/proposed_children.h"
#include "app/log/json_depth.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  const QString firstLine = text.section(u'\n', 0, 0);

  // Every glob becomes a pattern RE2 accepts, and a glob without wildcards matches itself.
  if (!compileGlob(firstLine)) __builtin_trap();
  const bool wild = firstLine.contains(u'*') || firstLine.contains(u'?') || firstLine.contains(u'{') || firstLine.contains(u'}') ||
                    firstLine.contains(u',');
  const QByteArray literal = firstLine.toUtf8();
  if (!wild && firstLine == QString::fromUtf8(literal) &&
      !RE2::FullMatch(re2::StringPiece(literal.constData(), size_t(literal.size())), *compileGlob(firstLine)))
    __builtin_trap();
  if (auto pattern = compileSearchPattern(firstLine)) {
    for (const QString& line : text.split(u'\n')) {
      const QByteArray utf8 = line.left(1'000).toUtf8();
      (void)RE2::PartialMatch(re2::StringPiece(utf8.constData(), size_t(utf8.size())), *pattern);
    }
  }

  if (auto path = normaliseEvidencePath(firstLine)) {
    if (path->isEmpty() || path->contains(u'\\') || path->startsWith(QStringLiteral("./")) || path->endsWith(u'/')) __builtin_trap();
  }
  (void)looksLikePath(firstLine);
  if (isAnalysisKey(firstLine) && (firstLine.size() > 80 || firstLine.contains(QStringLiteral("..")))) __builtin_trap();

  const std::string_view rest = bytes.substr(std::min(bytes.size(), bytes.find('\n') + 1));
  if (jsonTooDeepAt(rest) >= 0) return 0;
  const nlohmann::json nodes = nlohmann::json::parse(rest, nullptr, false);
  const ExpansionTarget target{"root", "system", static_cast<int>(size % 4), "Fuzzed"};
  const QSet<QString> known{QStringLiteral("layer.known")};
  const QSet<QString> shown{QStringLiteral("src/a.ts"), firstLine};
  const ChildrenCheck check = validateProposedChildren(nodes, lensInfo(AnalysisLens::architecture), target, known, shown);
  if (check.problems.isEmpty() == check.accepted.empty()) __builtin_trap();
  if (check.accepted.size() > 12) __builtin_trap();
  for (const ProposedChild& child : check.accepted) {
    if (!isAnalysisKey(child.key) || known.contains(child.key) || child.title.isEmpty() || child.title.size() > 80) __builtin_trap();
    for (const QString& path : child.evidence)
      if (!shown.contains(path)) __builtin_trap();
  }
  return 0;
}
