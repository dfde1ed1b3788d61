#include "view/markdown_closed_blocks.h"

namespace corvane {

namespace {

bool isBlank(QStringView line) { return line.trimmed().isEmpty(); }

bool opensFence(QStringView line) {
  const QStringView start = line.trimmed();
  return start.startsWith(u"```") || start.startsWith(u"~~~");
}

// Display math that a line leaves open or closes: "$$" toggles, "\[" opens and "\]" closes.
void followMath(QStringView line, bool& inMath) {
  for (qsizetype i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == u'$' && line[i + 1] == u'$') {
      inMath = !inMath;
      ++i;
    } else if (line[i] == u'\\' && (line[i + 1] == u'[' || line[i + 1] == u']')) {
      inMath = line[i + 1] == u'[';
      ++i;
    }
  }
}

enum class Continuation { joins, standsAlone, undecided };

// Whether the line starting at `text`'s start (maybe cut off by the end of the text) could still
// belong to the block before the blank line: a list item, an indented line, or too little to tell.
Continuation nextLineKind(QStringView text, bool complete) {
  if (text.isEmpty()) return Continuation::undecided;
  if (text[0] == u' ' || text[0] == u'\t') return Continuation::joins;
  if (text[0] == u'-' || text[0] == u'*' || text[0] == u'+') {
    if (text.size() < 2) return complete ? Continuation::standsAlone : Continuation::undecided;
    return text[1] == u' ' || text[1] == u'\t' ? Continuation::joins : Continuation::standsAlone;
  }
  qsizetype digits = 0;
  while (digits < text.size() && digits < 10 && text[digits].isDigit()) ++digits;
  if (digits == 0) return Continuation::standsAlone;
  if (digits == text.size()) return complete ? Continuation::standsAlone : Continuation::undecided;
  return text[digits] == u'.' || text[digits] == u')' ? Continuation::joins : Continuation::standsAlone;
}

} // namespace

qsizetype closedMarkdownEnd(QStringView text, qsizetype from) {
  qsizetype closed = from;
  bool inFence = false;
  bool inMath = false;
  bool afterBlank = false;
  qsizetype at = from;
  while (at < text.size()) {
    const qsizetype newline = text.indexOf(u'\n', at);
    const bool complete = newline >= 0;
    const qsizetype lineEnd = complete ? newline : text.size();
    const QStringView line = text.mid(at, lineEnd - at);
    if (afterBlank && !isBlank(line)) {
      const Continuation kind = nextLineKind(line, complete);
      if (kind == Continuation::undecided) break;
      if (kind == Continuation::standsAlone) closed = at;
    }
    if (!complete) break;
    if (opensFence(line)) {
      inFence = !inFence;
    } else if (!inFence) {
      followMath(line, inMath);
    }
    afterBlank = !inFence && !inMath && isBlank(line);
    at = newline + 1;
  }
  return closed;
}

} // namespace corvane
