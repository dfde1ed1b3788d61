/*
 * Text rules that turn a proposed child into what is written, compared and hashed. The written
 * paragraphs and the text for the detail hash share the same evidence cleaning, so a change to
 * that cleaning alters both.
 */
#include "analysis/engine/merge/merge_rules.h"

#include "analysis/engine/hashes/analysis_hash.h"

#include <QHash>
#include <QSet>

#include <nlohmann/json.hpp>

namespace corvane {

std::optional<QString> roleOfKind(const QString& kind) {
  static const QHash<QString, QString> roles{
      {QStringLiteral("module"), QStringLiteral("service")},   {QStringLiteral("feature"), QStringLiteral("feature")},
      {QStringLiteral("aggregate"), QStringLiteral("data")},   {QStringLiteral("entity"), QStringLiteral("entity")},
      {QStringLiteral("technology"), QStringLiteral("external")},
  };
  // The table's keys are lower case, so " Module " finds "service". An unlisted kind gives none
  // instead of a default role.
  const auto found = roles.constFind(kind.trimmed().toLower());
  if (found == roles.cend()) return std::nullopt;
  return *found;
}

QStringList cleanEvidence(const QStringList& paths) {
  QStringList cleaned;
  QSet<QString> seen;
  for (const QString& path : paths) {
    const QString trimmed = path.trimmed();
    // Repeats are judged after trimming and with case: "a.cpp", " a.cpp ", "A.cpp" gives "a.cpp",
    // "A.cpp".
    if (trimmed.isEmpty() || seen.contains(trimmed)) continue;
    seen.insert(trimmed);
    cleaned << trimmed;
  }
  return cleaned;
}

QString evidenceLine(const ProposedChild& child) {
  const QStringList paths = cleanEvidence(child.evidence);
  return paths.isEmpty() ? QString() : QStringLiteral("Evidence: ") + paths.join(QStringLiteral(", "));
}

QStringList proposalParagraphs(const ProposedChild& child) {
  QStringList paragraphs;
  if (!child.detail.isEmpty()) paragraphs << child.detail;
  if (const QString line = evidenceLine(child); !line.isEmpty()) paragraphs << line;
  return paragraphs;
}

QString proposalDetailText(const ProposedChild& child) {
  // Detail "Reads input" with the path a.cpp gives "Reads input Evidence: a.cpp".
  return collapseWhitespace(proposalParagraphs(child).join(QLatin1Char(' ')));
}

QString parentIdentity(const std::optional<QString>& parentKey, const std::optional<QString>& parentId) {
  // An empty key counts as no key, so the id n7 then gives "node:n7".
  if (parentKey && !parentKey->isEmpty()) return *parentKey;
  return QStringLiteral("node:") + parentId.value_or(QString());
}

QString evidenceJson(const QStringList& paths) {
  nlohmann::json list = nlohmann::json::array();
  // Paths go in as given, without cleaning; no paths give "[]".
  for (const QString& path : paths) list.push_back(path.toStdString());
  return QString::fromStdString(list.dump());
}

} // namespace corvane
