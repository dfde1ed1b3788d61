/*
 * Holds the fixed prompts and messages of a research run as string literals; only the opening
 * question depends on its argument.
 */
#include "ai/map/research/research_texts.h"

namespace corvane {

QString researchNoteInstructions() {
  // The adjacent pieces are joined into one string at compile time, so a piece must end with its
  // own space where the sentence runs on, or two words would merge.
  return QStringLiteral(
      "You are a knowledgeable assistant. Provide a concise, factual explanation suitable for a mind map note. Plain "
      "text only — no markdown, no bullet symbols, no headers. Write every formula, equation and mathematical symbol as "
      "LaTeX: inline between $ and $, a displayed equation on its own line between $$ and $$. Never write mathematics as "
      "ASCII and never put a formula in backticks (no m_i, sqrt(x), x^2, <=).");
}

QString researchToolRule() {
  return QStringLiteral(
      "Before you write anything, call arxiv_search_papers with the topic in English. Then call arxiv_get_papers with "
      "the arXiv ids of the papers you will cite, to read their abstracts. Write the note from those abstracts, and cite "
      "each paper you use by its arXiv id, e.g. (arXiv:1706.03762). Do not answer from memory, even about a topic you "
      "know well.");
}

QString researchCitationRetryRequest() {
  // Speaks of papers "you were given", so it makes sense only after messages that already hold
  // those papers and the first note.
  return QStringLiteral(
      "Your note cites none of the related papers you were given. Write the note again, adding what one or two of those "
      "papers found, each ending with its (arXiv:ID).");
}

// The node's text goes in unchanged: a node reading Graphs gives Tell me about "Graphs".
QString researchQuestionFor(const MapNode& node) { return QStringLiteral("Tell me about \"") + node.text + u'"'; }

QString researchEmptyReplyMessage() {
  return QStringLiteral("The model produced nothing usable for a note. Ask again, or choose another model in Settings.");
}

QString researchNodeGoneMessage() { return QStringLiteral("That node no longer exists, so the note was not saved"); }

QString researchStoppedMessage() { return QStringLiteral("Stopped."); }

} // namespace corvane
