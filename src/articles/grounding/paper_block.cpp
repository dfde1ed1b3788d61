/*
 * Writes the prompt text that offers papers to a model, either as a bulleted list or as a numbered
 * set with step-by-step rules. Both layouts share the bracketed details and write each id after
 * "arXiv:", the same form the model is told to cite.
 */
#include "articles/grounding/paper_block.h"

#include <QStringList>

namespace corvane {
namespace {

// "2024, cs.LG cs.AI; topic: Graphs": each part only when present.
QString detailsOf(const PaperSummary& paper) {
  // Year and categories form one part and the topic another, so separators appear only between
  // parts that exist: without a year the result is "cs.LG; topic: Graphs".
  QStringList first;
  if (paper.year) first << *paper.year;
  if (!paper.categories.isEmpty()) first << paper.categories.join(u' ');
  QStringList parts;
  if (!first.isEmpty()) parts << first.join(QStringLiteral(", "));
  if (paper.topicLabel) parts << QStringLiteral("topic: ") + *paper.topicLabel;
  return parts.join(QStringLiteral("; "));
}

// Starts with a space so it can follow the title's closing quote directly; without details it is
// empty, which avoids a bare "()".
QString withDetails(const PaperSummary& paper) {
  const QString details = detailsOf(paper);
  return details.isEmpty() ? QString() : QStringLiteral(" (") + details + u')';
}

QString listBlock(const QList<PaperSummary>& papers) {
  QStringList lines{
      QStringLiteral("## Related papers (Paperwick)"),
      QStringLiteral("Papers from arXiv found for this topic. Where one bears on what you write, use what its abstract reports (a method, "
                     "a finding, a result) and cite it right there as (arXiv:ID). Cite a paper for what it did or found, not for the "
                     "background its abstract opens with. Cite only these papers; leave out one that does not fit.")};
  for (const PaperSummary& paper : papers) {
    QString line = QStringLiteral("- \"") + paper.title + u'"' + withDetails(paper) + QStringLiteral(" arXiv:") + paper.id;
    // The two-space indent keeps the abstract inside its Markdown list item.
    if (!paper.abstract.isEmpty()) line += QStringLiteral("\n  ") + paper.abstract;
    lines << line;
  }
  lines << QStringLiteral("Each point you take from these papers ends with its (arXiv:ID).");
  return lines.join(u'\n');
}

// Needs at least one paper, because the instructions take their sample id from the first.
QString numberedBlock(const QList<PaperSummary>& papers) {
  QStringList lines{QStringLiteral("## Papers you may use (arXiv)"),
                    QStringLiteral("Below are papers found for this node. Some may not be about the question.")};
  QStringList ids;
  for (qsizetype i = 0; i < papers.size(); ++i) {
    const PaperSummary& paper = papers[i];
    lines << u'[' + QString::number(i + 1) + QStringLiteral("] arXiv:") + paper.id + QStringLiteral(" - \"") + paper.title + u'"' +
                 withDetails(paper);
    if (!paper.abstract.isEmpty()) lines << QStringLiteral("    What it reports: ") + paper.abstract;
    ids << paper.id;
  }
  // The sample citation uses an id from this list, so a model that copies the example still writes
  // an allowed one.
  lines << QStringLiteral("How to use these papers:")
        << QStringLiteral("1. Choose only the papers whose report is about the question. Ignore the rest.")
        << QStringLiteral("2. For each paper you chose, write one sentence that says what that paper reports, and end that sentence with its "
                          "id, like (arXiv:") +
               papers.first().id + QStringLiteral(").")
        << QStringLiteral("3. Write everything else from the node context, with no citation.")
        << QStringLiteral("The only ids you may write after \"arXiv:\" are: ") + ids.join(QStringLiteral(", ")) +
               QStringLiteral(". Never cite a node id or anything else.");
  return lines.join(u'\n');
}

} // namespace

QString formatPaperBlock(const QList<PaperSummary>& papers, PaperBlockFormat format) {
  // The emptiness check keeps numberedBlock from calling first() on an empty list; listBlock copes
  // with no papers and then gives just its heading and instructions.
  if (format == PaperBlockFormat::numbered && !papers.isEmpty()) return numberedBlock(papers);
  return listBlock(papers);
}

} // namespace corvane
