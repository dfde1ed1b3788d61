/*
 * Puts the related papers into a prompt: the block itself, then a hint that reads the ids back out
 * of that block, so the ids offered for citing are the ones the model can see there.
 */
#include "ai/map/prompts/papers_block.h"

#include <QRegularExpression>
#include <QSet>

namespace corvane {

void writePapersBlock(QString& buffer, const std::optional<QString>& papers) {
  if (papers) buffer += *papers + QStringLiteral("\n\n");
}

QStringList citableArxivIds(const QString& papers) {
  // The id must end in a digit, which leaves out closing punctuation: "arXiv:2401.01234." gives
  // "2401.01234".
  static const QRegularExpression idPattern(QStringLiteral(R"(arXiv:\s*([\w.\-/]*\d))"));
  QStringList ids;
  QSet<QString> seen;
  for (auto match = idPattern.globalMatch(papers); match.hasNext();) {
    const QString id = match.next().captured(1);
    if (!seen.contains(id)) {
      seen.insert(id);
      ids.append(id);
    }
  }
  return ids;
}

void paperHint(QString& buffer, const std::optional<QString>& papers) {
  if (!papers) return;
  buffer += QStringLiteral("\nUse at least one of the related papers above: add what it found to the appendNote of the node "
                           "it bears on, ending with its (arXiv:ID).");
  const QStringList ids = citableArxivIds(*papers);
  if (!ids.isEmpty()) buffer += QStringLiteral(" The only ids you may cite: ") + ids.join(QStringLiteral(", ")) + u'.';
}

} // namespace corvane
