#include "ai/map/research/note_cleaning.h"

#include <QStringList>

namespace corvane {

namespace {

// The whitespace of the pattern class "\s" without Unicode properties.
bool isPatternSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == u' ' || (u >= u'\t' && u <= u'\r');
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The next place at or after a position where a closing mark stands, remembered between asks: the
// positions asked for only grow, so each stretch of the text is read once. Without this, every
// unclosed opening mark would read the rest of the text again.
template <typename StandsAt>
class NextMark {
 public:
  NextMark(qsizetype size, StandsAt standsAt) : size_(size), standsAt_(standsAt) {}

  // -1 when there is none at or after `from`.
  qsizetype from(qsizetype from) {
    if (found_ == none) return -1;
    if (found_ >= from) return found_;
    for (qsizetype at = from; at < size_; ++at) {
      if (standsAt_(at)) return found_ = at;
    }
    found_ = none;
    return -1;
  }

 private:
  static constexpr qsizetype none = -2;
  qsizetype size_;
  StandsAt standsAt_;
  qsizetype found_ = -1;
};

bool startsWithAt(const QString& text, qsizetype at, QLatin1StringView mark) {
  return QStringView(text).mid(at).startsWith(mark);
}

QString placeholder(qsizetype index) { return QStringLiteral("CVXMATH%1ENDCVX").arg(index); }

// Step one: each math span, leftmost first, becomes a numbered placeholder and is kept.
QString holdMath(const QString& text, QStringList& spans) {
  const auto loneDollar = [&text](qsizetype at) {
    return text[at] == u'$' && (at == 0 || text[at - 1] != u'$') && (at + 1 >= text.size() || text[at + 1] != u'$');
  };
  const auto marks = [&text](QLatin1StringView mark) {
    return [&text, mark](qsizetype at) { return startsWithAt(text, at, mark); };
  };
  NextMark doubleDollar(text.size(), marks(QLatin1StringView("$$")));
  NextMark closeBracket(text.size(), marks(QLatin1StringView("\\]")));
  NextMark closeParen(text.size(), marks(QLatin1StringView("\\)")));
  NextMark lone(text.size(), loneDollar);

  QString out;
  out.reserve(text.size());
  qsizetype at = 0;
  qsizetype copied = 0;  // text before this is in `out`
  while (at < text.size()) {
    const QChar c = text[at];
    if (c != u'$' && c != u'\\') {
      ++at;
      continue;
    }
    qsizetype end = -1;  // one past the span's last character
    if (startsWithAt(text, at, QLatin1StringView("$$"))) {
      if (const qsizetype close = doubleDollar.from(at + 2); close >= 0) end = close + 2;
    } else if (startsWithAt(text, at, QLatin1StringView("\\["))) {
      if (const qsizetype close = closeBracket.from(at + 2); close >= 0) end = close + 2;
    } else if (startsWithAt(text, at, QLatin1StringView("\\("))) {
      if (const qsizetype close = closeParen.from(at + 2); close >= 0) end = close + 2;
    }
    if (end < 0 && loneDollar(at)) {
      if (const qsizetype close = lone.from(at + 1); close >= 0) end = close + 1;
    }
    if (end < 0) {
      ++at;
      continue;
    }
    out += QStringView(text).mid(copied, at - copied);
    out += placeholder(spans.size());
    spans << text.mid(at, end - at);
    at = copied = end;
  }
  out += QStringView(text).mid(copied);
  return out;
}

// Step two: a fence line is emptied, with the whitespace-only lines right before it, as a
// multi-line "^\s*```.*$" takes them.
QString dropFences(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype lineStart = 0;
  // The first line start of the whitespace run that reaches the current line, or -1.
  qsizetype blankRunStart = -1;
  qsizetype kept = 0;  // text before this is in `out` or dropped
  while (lineStart <= text.size()) {
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    qsizetype first = lineStart;
    while (first < lineEnd && isPatternSpace(text[first])) ++first;
    const bool blank = first == lineEnd;
    const bool fence = !blank && startsWithAt(text, first, QLatin1StringView("```"));
    if (fence) {
      const qsizetype from = blankRunStart >= 0 ? blankRunStart : lineStart;
      out += QStringView(text).mid(kept, from - kept);
      kept = lineEnd;
      blankRunStart = -1;
    } else if (blank) {
      if (blankRunStart < 0) blankRunStart = lineStart;
    } else {
      blankRunStart = -1;
    }
    if (lineEnd == text.size()) break;
    lineStart = lineEnd + 1;
  }
  out += QStringView(text).mid(kept);
  return out;
}

// Step three, on one line: the first header mark, then the first list marker.
QString dropLineMarks(QStringView line) {
  qsizetype space = 0;
  while (space < line.size() && isPatternSpace(line[space])) ++space;
  if (space <= 3 && space < line.size() && line[space] == u'#') {
    qsizetype at = space;
    while (at < line.size() && at - space < 6 && line[at] == u'#') ++at;
    while (at < line.size() && isPatternSpace(line[at])) ++at;
    line = line.mid(at);
    space = 0;
    while (space < line.size() && isPatternSpace(line[space])) ++space;
  }
  qsizetype at = space;
  if (at < line.size() && (line[at] == u'*' || line[at] == u'-' || line[at] == u'+')) {
    ++at;
  } else {
    while (at < line.size() && isAsciiDigit(line[at])) ++at;
    if (at == space || at >= line.size() || (line[at] != u'.' && line[at] != u')')) return line.toString();
    ++at;
  }
  const qsizetype afterMarker = at;
  while (at < line.size() && isPatternSpace(line[at])) ++at;
  if (at == afterMarker) return line.toString();
  return line.mid(at).toString();
}

QString dropMarks(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype start = 0;
  while (true) {
    const qsizetype end = text.indexOf(u'\n', start);
    out += dropLineMarks(QStringView(text).mid(start, (end < 0 ? text.size() : end) - start));
    if (end < 0) break;
    out += u'\n';
    start = end + 1;
  }
  return out;
}

// Step four: every "<" followed by a letter or "/" up to the next ">". Once no ">" follows, no
// later tag can close either.
QString dropTags(const QString& text) {
  const auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  QString out;
  out.reserve(text.size());
  qsizetype copied = 0;
  qsizetype nextClose = text.indexOf(u'>');
  for (qsizetype at = text.indexOf(u'<'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'<', at)) {
    const QChar after = text[at + 1];
    if (!isLetter(after) && after != u'/') {
      ++at;
      continue;
    }
    if (nextClose >= 0 && nextClose <= at) nextClose = text.indexOf(u'>', at + 1);
    if (nextClose < 0) break;
    out += QStringView(text).mid(copied, at - copied);
    at = copied = nextClose + 1;
  }
  out += QStringView(text).mid(copied);
  return out;
}

// Step five: three or more line breaks in a row become two.
QString shrinkBreaks(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype copied = 0;
  for (qsizetype at = text.indexOf(QLatin1StringView("\n\n\n")); at >= 0; at = text.indexOf(QLatin1StringView("\n\n\n"), at)) {
    qsizetype end = at + 3;
    while (end < text.size() && text[end] == u'\n') ++end;
    out += QStringView(text).mid(copied, at + 2 - copied);
    at = copied = end;
  }
  out += QStringView(text).mid(copied);
  return out;
}

// Step six: each placeholder of a kept span gets its span back; other look-alikes stay.
QString restoreMath(const QString& text, const QStringList& spans) {
  if (spans.isEmpty()) return text;
  static const QLatin1StringView open("CVXMATH");
  static const QLatin1StringView close("ENDCVX");
  QString out;
  out.reserve(text.size());
  qsizetype at = 0;
  while (true) {
    const qsizetype found = text.indexOf(open, at);
    if (found < 0) break;
    qsizetype digits = found + open.size();
    while (digits < text.size() && isAsciiDigit(text[digits])) ++digits;
    bool ok = false;
    const qsizetype index = digits > found + open.size() ? QStringView(text).mid(found + open.size(), digits - found - open.size()).toLongLong(&ok) : -1;
    if (ok && index < spans.size() && startsWithAt(text, digits, close)) {
      out += QStringView(text).mid(at, found - at);
      out += spans[index];
      at = digits + close.size();
    } else {
      out += QStringView(text).mid(at, found + open.size() - at);
      at = found + open.size();
    }
  }
  out += QStringView(text).mid(at);
  return out;
}

} // namespace

QString cleanNoteText(const QString& reply) {
  QStringList spans;
  QString text = holdMath(reply, spans);
  text = dropFences(text);
  text = dropMarks(text);
  text = dropTags(text);
  text = shrinkBreaks(text).trimmed();
  return restoreMath(text, spans);
}

} // namespace corvane
