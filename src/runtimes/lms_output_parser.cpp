#include "runtimes/lms_output_parser.h"

#include <QRegularExpression>

#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace corvane::runtimes {

namespace {

constexpr QChar kEscape(0x1B);
constexpr QChar kBell(0x07);

const QRegularExpression& oscPattern() {
  static const QRegularExpression pattern(QStringLiteral("\\x1B\\][^\\x07\\x1B]*(?:\\x07|\\x1B\\\\)"));
  return pattern;
}
const QRegularExpression& csiPattern() {
  static const QRegularExpression pattern(QStringLiteral("\\x1B\\[[0-9;?]*[ -/]*[@-~]"));
  return pattern;
}
const QRegularExpression& charsetPattern() {
  static const QRegularExpression pattern(QStringLiteral("\\x1B[()][A-Za-z0-9]"));
  return pattern;
}

bool isCsiParameter(QChar c) { return (c >= u'0' && c <= u'9') || c == u';' || c == u'?'; }
bool isCsiIntermediate(QChar c) { return c >= u' ' && c <= u'/'; }

// Whether `text`, which starts with ESC, is the unfinished beginning of a sequence the strip
// patterns know.
bool beginsUnfinishedSequence(QStringView text) {
  if (text.size() == 1) return true;
  const QChar kind = text[1];
  if (kind == u'[') {
    qsizetype i = 2;
    while (i < text.size() && isCsiParameter(text[i])) ++i;
    while (i < text.size() && isCsiIntermediate(text[i])) ++i;
    return i == text.size();
  }
  if (kind == u']') return !text.contains(kBell);
  if (kind == u'(' || kind == u')') return text.size() == 2;
  return false;
}

// Where the unfinished control sequence at the end of `text` starts, if there is one. An
// operating-system command whose terminator has not come yet counts from its start, however
// many escapes follow; one longer than the open-line limit is text.
std::optional<qsizetype> unfinishedSequenceStart(const QString& text) {
  const qsizetype lastEscape = text.lastIndexOf(kEscape);
  if (lastEscape < 0) return std::nullopt;
  std::optional<qsizetype> start;
  if (beginsUnfinishedSequence(QStringView(text).mid(lastEscape))) start = lastEscape;
  const qsizetype command = text.lastIndexOf(QStringLiteral("\x1B]"));
  if (command >= 0 && text.size() - command <= LmsOutputParser::kOpenLineLimit) {
    const QStringView rest = QStringView(text).mid(command + 2);
    const bool terminated = rest.contains(kBell) || rest.contains(QStringLiteral("\x1B\\"));
    if (!terminated) start = command;
  }
  return start;
}

QString stripControlSequences(QString text) {
  if (!text.contains(kEscape)) return text;
  text.remove(oscPattern());
  text.remove(csiPattern());
  text.remove(charsetPattern());
  return text;
}

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

// A number the patterns matched (digits, then "." or "," and digits): read exactly, without the
// locale machinery of QString::toDouble, which costs more than the rest of a line.
double numberOf(QStringView text) {
  char digits[64];
  const qsizetype length = std::min<qsizetype>(text.size(), sizeof digits);
  for (qsizetype i = 0; i < length; ++i) digits[i] = text[i] == u',' ? '.' : char(text[i].unicode());
  double value = 0;
  std::from_chars(digits, digits + length, value);
  return value;
}

double unitFactor(QStringView unit) {
  if (unit.size() == 1) return 1;  // "B"
  const int power = QStringView(u"kmgt").indexOf(unit[0].toLower()) + 1;
  const double base = unit.contains(u'i', Qt::CaseInsensitive) ? 1024 : 1000;
  return std::pow(base, power);
}

// Whether the lower-cased text contains one of the (lower-case) marks. The text is folded once
// on the stack: case-blind searches cost more than the copy.
bool foldedContainsAny(QStringView text, std::initializer_list<QStringView> marks) {
  QVarLengthArray<char16_t, 256> folded(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    folded[i] = c < 0x80 ? (c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) : QChar::toLower(char32_t(c));
  }
  const QStringView lower(folded.data(), folded.size());
  for (const QStringView mark : marks)
    if (lower.contains(mark)) return true;
  return false;
}

// Whether the open line, `added` characters longer than before, now asks a question. Only the
// stretch the new text could complete is searched, so a line that never ends costs time in its
// new text alone.
bool asksOnOpenLine(const QString& line, qsizetype added) {
  constexpr qsizetype kLongestMark = 14;  // "use arrow keys"
  const QStringView tail = QStringView(line).right(added + kLongestMark);
  if (foldedContainsAny(tail, {u"use arrow keys", u"(y/n)"})) return true;
  qsizetype start = 0;
  while (start < line.size() && line[start].isSpace()) ++start;
  const bool markIsNew = start + 1 >= line.size() - added;
  return markIsNew && start + 1 < line.size() && line[start] == u'?' && line[start + 1].isSpace();
}

} // namespace

namespace {

// White space as the patterns' "\s" reads it.
bool isPatternSpace(QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool isBarCharacter(QChar c) { return c == u'=' || c == u'>' || c == u'-' || c == u'.' || c == u'#' || isPatternSpace(c); }

// Removes every bracketed bar ("[", bar characters, "]"), leftmost first, as a global pattern
// replacement would, in one pass.
QString withoutBars(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] == u'[') {
      qsizetype j = i + 1;
      while (j < text.size() && isBarCharacter(text[j])) ++j;
      if (j < text.size() && text[j] == u']') {
        i = j + 1;
        continue;
      }
    }
    out.append(text[i++]);
  }
  return out;
}

// Every run of two or more white-space characters becomes one space; a single one stays.
QString collapsedSpaces(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    if (!isPatternSpace(text[i])) {
      out.append(text[i++]);
      continue;
    }
    qsizetype j = i + 1;
    while (j < text.size() && isPatternSpace(text[j])) ++j;
    if (j - i >= 2) out.append(u' ');
    else out.append(text[i]);
    i = j;
  }
  return out;
}

} // namespace

QString cleanLmsStepText(const QString& line) {
  QString text;
  text.reserve(line.size());
  for (const QChar c : line) {
    const char16_t code = c.unicode();
    if ((code >= 0x2580 && code <= 0x259F) || (code >= 0x2800 && code <= 0x28FF)) continue;
    text.append(c);
  }
  if (text.contains(u'[')) text = withoutBars(text);
  text = collapsedSpaces(text).trimmed();
  if (text.size() > 80) text = text.left(77) + QStringLiteral("...");
  return text;
}

std::optional<QString> lmsLineError(const QString& line, bool finished) {
  const bool question = line.size() >= 2 && line[0] == u'?' && isPatternSpace(line[1]);
  if (question || foldedContainsAny(line, {u"use arrow keys", u"(y/n)"}))
    return QStringLiteral("LM Studio asked an interactive question and cannot continue: ") + line;
  if (!finished) return std::nullopt;
  if (line.startsWith(u"error:", Qt::CaseInsensitive) ||
      foldedContainsAny(line, {u"no such model", u"model not found", u"enospc", u"no space left"}))
    return line;
  return std::nullopt;
}

QList<DownloadProgress> LmsOutputParser::feed(QStringView chunk) {
  if (ended_) return {};
  QString text = pending_;
  text.append(chunk);
  pending_.clear();
  if (const auto start = unfinishedSequenceStart(text)) {
    pending_ = text.mid(*start);
    text.truncate(*start);
  }
  text = stripControlSequences(std::move(text));
  if (text.isEmpty()) return {};

  QList<DownloadProgress> events;
  qsizetype lineStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isLineEnd(text[i])) continue;
    openLine_.append(QStringView(text).mid(lineStart, i - lineStart));
    QString line = openLine_.trimmed();
    openLine_.clear();
    lineStart = i + 1;
    if (line.isEmpty()) continue;
    if (auto event = readFinishedLine(line)) {
      events.append(*event);
      if (!event->error.isEmpty()) {
        ended_ = true;
        return events;
      }
    }
  }
  const qsizetype added = text.size() - lineStart;
  openLine_ += QStringView(text).mid(lineStart);
  if (openLine_.size() > kOpenLineLimit) openLine_ = openLine_.right(kOpenLineLimit);
  if (added > 0 && asksOnOpenLine(openLine_, added)) {
    const QString error = lmsLineError(openLine_.trimmed(), false).value_or(QString());
    DownloadProgress event;
    event.error = error;
    events.append(event);
    ended_ = true;
  }
  return events;
}

std::optional<DownloadProgress> LmsOutputParser::readFinishedLine(const QString& line) {
  if (const auto error = lmsLineError(line, true)) {
    DownloadProgress event;
    event.error = *error;
    return event;
  }
  static const QRegularExpression bytePair(
      QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*(B|[KMGT]i?B)\\s*/\\s*(\\d+(?:[.,]\\d+)?)\\s*(B|[KMGT]i?B)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression percent(QStringLiteral("(\\d{1,3}(?:[.,]\\d+)?)\\s*%"));

  if (const auto pair = line.contains(u'/') ? bytePair.match(line) : QRegularExpressionMatch(); pair.hasMatch()) {
    const auto done = qint64(std::llround(numberOf(pair.capturedView(1)) * unitFactor(pair.capturedView(2))));
    const auto total = qint64(std::llround(numberOf(pair.capturedView(3)) * unitFactor(pair.capturedView(4))));
    if (total > 0) {
      if (lastProgress_ == done) return std::nullopt;
      lastProgress_ = done;
      DownloadProgress event;
      event.bytesDone = done;
      event.bytesTotal = total;
      event.progressText = pair.captured(0).trimmed();
      event.step = cleanLmsStepText(line);
      return event;
    }
  }
  if (const auto share = line.contains(u'%') ? percent.match(line) : QRegularExpressionMatch(); share.hasMatch()) {
    const double value = numberOf(share.capturedView(1));
    if (value >= 0 && value <= 100) {
      const qint64 rounded = std::llround(value);
      if (lastProgress_ == rounded) return std::nullopt;
      lastProgress_ = rounded;
      DownloadProgress event;
      event.bytesDone = rounded;
      event.bytesTotal = 100;
      event.progressText = (value == std::floor(value) ? QString::number(qint64(value)) : QString::number(value, 'f', 1)) +
                           QStringLiteral("%");
      event.step = cleanLmsStepText(line);
      return event;
    }
  }
  const QString step = cleanLmsStepText(line);
  if (step.isEmpty() || step == lastStep_) return std::nullopt;
  lastStep_ = step;
  DownloadProgress event;
  event.step = step;
  return event;
}

} // namespace corvane::runtimes
