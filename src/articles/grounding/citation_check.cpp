/*
 * Removes arXiv citations whose ids are not on an allowed list from an answer, and builds a second
 * request when an answer about research cites none of the allowed papers. The text goes through a
 * chain of passes, one for each way of writing a citation, and each pass works on the result of
 * the one before, so their order matters. The retry decision looks for allowed ids in the cleaned
 * text, but sends the answer back as it was given.
 */
#include "articles/grounding/citation_check.h"

#include "view/arxiv_abstract_url.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace corvane {
namespace {

// Without Unicode properties PCRE's \w, \d, \s and \b are ASCII, which is what these patterns mean.
constexpr auto caseInsensitive = QRegularExpression::CaseInsensitiveOption;
constexpr auto caseSensitive = QRegularExpression::NoPatternOption;

// The inner group holds the id without its version. Patterns that wrap this in a group of their
// own therefore capture the id with its version first and the bare id second.
const QString idPattern = QStringLiteral(R"((\d{4}\.\d{4,5}|[a-z][a-z\-]*(?:\.[A-Z]{2})?/\d{7})(?:v\d+)?)");
// The id must end in a word character, so the full stop in "arXiv:1111.00001." stays outside the
// match.
const QString looseCitationPattern = QStringLiteral(R"(arXiv:\s*([A-Za-z0-9][\w.\-/]*\w))");

// The public site whose abstract pages the app links to, with or without "www.".
QString arxivPagePattern() {
  // The host is taken from a link built for a dummy id, so the pattern follows whatever site the
  // app links to.
  QString host = arxivAbstractUrl(QStringLiteral("0000.00000")).host();
  if (host.startsWith(QStringLiteral("www."))) host = host.mid(4);
  return QStringLiteral("https?://(?:www\\.)?") + QRegularExpression::escape(host) + QStringLiteral("/(?:abs|pdf)/");
}

// The text with each match replaced by what `rewrite` answers; no answer keeps the match.
QString rewriteEach(const QString& text, const QRegularExpression& pattern,
                    const std::function<std::optional<QString>(const QRegularExpressionMatch&)>& rewrite) {
  QString out;
  qsizetype done = 0;
  auto matches = pattern.globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    const auto replacement = rewrite(match);
    // A kept match does not move the copy position, so it is copied along with the text before the
    // next replacement.
    if (!replacement) continue;
    out += QStringView(text).mid(done, match.capturedStart() - done);
    out += *replacement;
    done = match.capturedEnd();
  }
  // A replaced match ends past position 0, because these patterns need at least one character; 0
  // therefore means nothing was replaced.
  if (done == 0) return text;
  out += QStringView(text).mid(done);
  return out;
}

// Removes each match whose captured id (group `idGroup`) is not allowed.
QString removeDisallowed(const QString& text, const QRegularExpression& pattern, int idGroup, const AllowedPaperIds& allowed) {
  // Most patterns used here start with optional white space, which goes with the citation: "was
  // shown (1111.00001)." becomes "was shown." with no gap before the full stop.
  return rewriteEach(text, pattern, [&](const QRegularExpressionMatch& match) -> std::optional<QString> {
    if (isAllowedPaperId(match.captured(idGroup), allowed)) return std::nullopt;
    return QString();
  });
}

// Handles several citations in one pair of parentheses. If only the second id is allowed,
// "(arXiv:1111.00001; arXiv:1111.00002)" becomes "(arXiv:1111.00002)". A group whose ids are all
// allowed keeps its own separators.
QString rewriteCitationGroups(const QString& text, const AllowedPaperIds& allowed) {
  static const QRegularExpression group(QStringLiteral(R"((\s*)\(([^()]*arXiv:[^()]*)\))"), caseInsensitive);
  static const QRegularExpression separator(QStringLiteral(R"(\s*[,;]\s*)"));
  static const QRegularExpression citation(looseCitationPattern, caseInsensitive);
  return rewriteEach(text, group, [&](const QRegularExpressionMatch& match) -> std::optional<QString> {
    const QStringList parts = match.captured(2).split(separator);
    QStringList kept;
    for (const QString& part : parts) {
      const QString trimmed = part.trimmed();
      const auto cited = citation.match(trimmed);
      // The citation must fill the whole part. A group such as "(see arXiv:1111.00001)" is left as
      // it is, and the later pass for loose citations deals with the id inside.
      if (!cited.hasMatch() || cited.captured(0) != trimmed) return std::nullopt;  // not only citations
      if (isAllowedPaperId(cited.captured(1), allowed)) kept.append(trimmed);
    }
    if (kept.size() == parts.size()) return std::nullopt;
    if (kept.isEmpty()) return QString();
    // The match took in the white space before the parenthesis, so it is put back when some
    // citations remain.
    return match.captured(1) + QStringLiteral("(") + kept.join(QStringLiteral(", ")) + QStringLiteral(")");
  });
}

// A link to a paper that is not allowed shrinks to its label, so the sentence around it still
// reads.
QString rewriteMarkdownLinks(const QString& text, const AllowedPaperIds& allowed) {
  static const QRegularExpression link(QStringLiteral(R"(\[([^\]]*)\]\()") + arxivPagePattern() + QStringLiteral("(") + idPattern +
                                           QStringLiteral(R"()[^)]*\))"),
                                       caseSensitive);
  return rewriteEach(text, link, [&](const QRegularExpressionMatch& match) -> std::optional<QString> {
    if (isAllowedPaperId(match.captured(2), allowed)) return std::nullopt;
    return match.captured(1);
  });
}

} // namespace

bool isAllowedPaperId(const QString& arxivId, const AllowedPaperIds& allowedIds) {
  static const QRegularExpression version(QStringLiteral(R"(v\d+$)"));
  if (allowedIds.contains(arxivId)) return true;
  QString bare = arxivId;
  bare.remove(version);
  // A versioned id passes when its bare form is listed: "1111.00001v2" matches a listed
  // "1111.00001". The reverse does not hold, so a bare id fails when only a versioned one is
  // listed.
  return bare != arxivId && allowedIds.contains(bare);
}

QString normalizeArxivCitations(const QString& text, const AllowedPaperIds& allowedIds) {
  static const QRegularExpression loose(QStringLiteral(R"(\s*)") + looseCitationPattern, caseInsensitive);
  static const QRegularExpression bracketed(
      QStringLiteral(R"(\s*(?:\(\[|\[|\()(\d{4}\.\d{4,5}(?:v\d+)?|[a-z][a-z\-]*(?:\.[A-Z]{2})?/\d{7})(?:\]\)|\]|\)))"), caseSensitive);
  static const QRegularExpression bareLink(QStringLiteral(R"(\s*)") + arxivPagePattern() + QStringLiteral("(") + idPattern +
                                               QStringLiteral(R"()(?:\.pdf)?)"),
                                           caseSensitive);
  static const QRegularExpression emphasised(QStringLiteral(R"(\s*(?:\*\*|`)()") + idPattern + QStringLiteral(R"()(?:\*\*|`))"),
                                             caseSensitive);
  static const QRegularExpression spelledOut(
      QStringLiteral(R"(\s*arXiv\s+(?:id|number)\s*(?:is\s+|:\s*)?()") + idPattern + QStringLiteral(")"), caseInsensitive);

  // Groups go first, because the loose pass would take single ids out of a group and leave its
  // separators behind, as in "(; arXiv:1111.00002)".
  QString out = rewriteCitationGroups(text, allowedIds);
  out = removeDisallowed(out, loose, 1, allowedIds);
  out = removeDisallowed(out, bracketed, 1, allowedIds);
  // Must come before the bare link pass, which would take the address out of a Markdown link and
  // leave "[label]()".
  out = rewriteMarkdownLinks(out, allowedIds);
  out = removeDisallowed(out, bareLink, 1, allowedIds);
  out = removeDisallowed(out, emphasised, 1, allowedIds);
  out = removeDisallowed(out, spelledOut, 1, allowedIds);
  // Untouched text is returned as it came, trailing white space included; only rewritten text has
  // its end trimmed.
  if (out == text) return text;
  qsizetype end = out.size();
  while (end > 0 && out.at(end - 1).isSpace()) --end;
  out.truncate(end);
  return out;
}

bool citesNoneOf(const QString& text, const AllowedPaperIds& allowedIds) {
  // With no papers to cite, an answer cannot have missed them, so no retry follows.
  if (allowedIds.isEmpty()) return false;
  // Cleaning first stops an id that is not allowed from passing for a shorter allowed one:
  // "(arXiv:1111.00012)" contains the listed "1111.0001" and would count as citing it.
  const QString cleaned = normalizeArxivCitations(text, allowedIds);
  for (const QString& id : allowedIds) {
    if (cleaned.contains(id)) return false;
  }
  return true;
}

// Gives none when no retry is needed, either because the answer has no research wording or because
// it names an allowed id. Otherwise the answer is added as the assistant's turn ahead of the new
// instruction, which refers back to it; the caller's list is not changed.
std::optional<QList<ChatMessage>> citationRetryMessages(const QList<ChatMessage>& messages, const QString& answer,
                                                        const AllowedPaperIds& allowedIds) {
  static const QRegularExpression researchTalk(
      QStringLiteral(R"(\barxiv\b|\bet al\.|\bpapers?\b|\bresearch\b|\bstud(?:y|ies)\b|\bfindings?\b)"), caseInsensitive);
  if (!researchTalk.match(answer).hasMatch() || !citesNoneOf(answer, allowedIds)) return std::nullopt;
  QList<ChatMessage> retry = messages;
  retry.append(ChatMessage::assistant(answer));
  retry.append(ChatMessage::user(QStringLiteral("Your answer cites none of the related papers you were given. Answer again, saying "
                                                "what one or two of those papers found and ending each with its (arXiv:ID).")));
  return retry;
}

} // namespace corvane
