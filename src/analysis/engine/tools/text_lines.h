#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

// Lines end at "\n", "\r\n" or "\r"; a final line break does not start an empty last line.
std::vector<QStringView> splitTextLines(QStringView text);

// The same lines of UTF-8 text, one at a time, as views into it.
class Utf8LineReader {
 public:
  explicit Utf8LineReader(std::string_view text);
  std::optional<std::string_view> next();

 private:
  std::string_view text_;
  size_t position_ = 0;
  bool hasCarriageReturn_;
};
// The first `limit` characters of UTF-8 text: each byte that starts a character counts one.
std::string_view utf8Prefix(std::string_view text, int limit);

// The first `limit` characters and "…" when the text is longer; the text itself otherwise.
QString cutWithEllipsis(QStringView text, int limit);

} // namespace corvane
