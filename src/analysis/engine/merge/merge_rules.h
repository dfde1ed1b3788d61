#pragma once

#include "analysis/engine/project/expansion_records.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The role a child of that kind gets (the kind trimmed and lower-cased), or none.
std::optional<QString> roleOfKind(const QString& kind);
// The paths trimmed, without blanks and repeats, in their order.
QStringList cleanEvidence(const QStringList& paths);
// "Evidence: " and the child's cleaned paths joined by ", "; empty without paths.
QString evidenceLine(const ProposedChild& child);
// The paragraphs a child's detail is written as: its detail when not empty, then its evidence line.
QStringList proposalParagraphs(const ProposedChild& child);
// The paragraphs joined by one space, whitespace collapsed: what the detail hash is taken of.
QString proposalDetailText(const ProposedChild& child);
// The parent's key, else "node:" and its id ("node:" alone without a parent).
QString parentIdentity(const std::optional<QString>& parentKey, const std::optional<QString>& parentId);
// The paths as a JSON list of texts.
QString evidenceJson(const QStringList& paths);

} // namespace corvane
