#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The related-papers block of the grounding lookup, written as it stands, then a blank line.
void writePapersBlock(QString& buffer, const std::optional<QString>& papers);

// The arXiv ids the block names, each once, in order of first appearance.
QStringList citableArxivIds(const QString& papers);

// The instruction to use the papers, naming the ids that may be cited; nothing without a block.
void paperHint(QString& buffer, const std::optional<QString>& papers);

} // namespace corvane
