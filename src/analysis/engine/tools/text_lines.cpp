/*
 * Cuts text into lines and prefixes, in UTF-16 for Qt strings and in UTF-8 for raw file text. The
 * line splitters and utf8Prefix return views into the text they were given, so that text must
 * outlive what they return.
 */
#include "analysis/engine/tools/text_lines.h"

namespace corvane {

std::vector<QStringView> splitTextLines(QStringView text) {
  std::vector<QStringView> lines;
  qsizetype start = 0;
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') continue;
    lines.push_back(text.sliced(start, i - start));
    // Steps over the second half of "\r\n"; without it "a\r\nb" would give an empty line between
    // "a" and "b".
    if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // "a\n" leaves start at the end and adds nothing, while "a\n\n" has already given "a" and an
  // empty line.
  if (start < size) lines.push_back(text.sliced(start));
  return lines;
}

Utf8LineReader::Utf8LineReader(std::string_view text)
    : text_(text), hasCarriageReturn_(text.find('\r') != std::string_view::npos) {}

std::optional<std::string_view> Utf8LineReader::next() {
  if (position_ >= text_.size()) return std::nullopt;
  const size_t start = position_;
  // Most files end lines with "\n" alone: those are cut with memchr.
  size_t end = hasCarriageReturn_ ? text_.find_first_of("\r\n", start) : text_.find('\n', start);
  // A last line without a break runs to the end; position_ then lands one past the size, which the
  // first test of the next call accepts.
  if (end == std::string_view::npos) end = text_.size();
  position_ = end + 1;
  if (end < text_.size() && text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ++position_;
  return text_.substr(start, end - start);
}

std::string_view utf8Prefix(std::string_view text, int limit) {
  // No text of at most `limit` bytes has more characters than that.
  if (text.size() <= static_cast<size_t>(limit)) return text;
  int characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. The cut thus falls
    // before a starting byte: "é!a" with a limit of 2 keeps three bytes, "é!".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == limit) return text.substr(0, i);
    ++characters;
  }
  return text;
}

QString cutWithEllipsis(QStringView text, int limit) {
  // The limit leaves out the ellipsis, so a cut text is limit + 1 units long.
  if (text.size() <= limit) return text.toString();
  return text.first(limit).toString() + QStringLiteral("…");
}

} // namespace corvane
