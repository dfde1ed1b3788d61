/*
 * Parses compact JSON in a single loop over UTF-16 text, keeping a stack of open containers
 * instead of recursing. The loop alternates between awaiting a value, a key, and a separator or
 * closing bracket; each value goes through one placement step, which makes it the root or puts it
 * into the innermost open container. Whitespace between tokens, like anything else outside the
 * accepted form, ends the read with none.
 */
#include "analysis/runs/journal/compact_json.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxMembers = 64;

// Serves one text and one read, since the finished tree is moved out at the end. The text is only
// viewed and must outlive the reader.
class CompactReader {
 public:
  explicit CompactReader(QStringView text) : p_(text.data()), end_(text.data() + text.size()) {}

  std::optional<Json> read();

 private:
  enum class Expect { value, key, separatorOrEnd };
  struct Frame {
    // Points into the tree itself. It stays valid because only the innermost container grows, so
    // no parent moves its elements while a child is open.
    Json* node;
    std::string key;
  };

  Json* put(Json value);
  std::optional<std::string> readString();
  std::optional<Json> readInteger();
  bool take(const char* literal);

  const QChar* p_;
  const QChar* end_;
  Json root_;
  // Tells an empty text from one that reads null, as the root starts out as null.
  bool rootPlaced_ = false;
  std::vector<Frame> stack_;
};

// Stores a finished value where the open container wants it; its address, or none when the
// reader gives up. A repeated key keeps its first place and takes the last value, as the
// library's ordered reading does.
Json* CompactReader::put(Json value) {
  if (stack_.empty()) {
    root_ = std::move(value);
    rootPlaced_ = true;
    return &root_;
  }
  Frame& top = stack_.back();
  if (top.node->is_array()) {
    top.node->push_back(std::move(value));
    return &top.node->back();
  }
  // Checked before the lookup, so an object holding 64 members gives up even on a repeated key.
  // The limit also keeps the ordered object's linear key search short.
  if (top.node->size() >= kMaxMembers) return nullptr;
  Json& slot = (*top.node)[top.key];
  slot = std::move(value);
  return &slot;
}

// Expects to stand on the opening quote and converts to UTF-8 as it goes; a text that ends before
// its closing quote gives none.
std::optional<std::string> CompactReader::readString() {
  ++p_;  // the opening quote
  std::string text;
  while (p_ < end_) {
    const char16_t c = p_->unicode();
    ++p_;
    if (c == u'"') return text;
    if (c == u'\\' || c < 0x20) return std::nullopt;
    if (c < 0x80) {
      text.push_back(char(c));
    } else if (c < 0x800) {
      // For example, U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
      text.push_back(char(0xC0 | (c >> 6)));
      text.push_back(char(0x80 | (c & 0x3F)));
    } else if (QChar::isHighSurrogate(c)) {
      // Two halves form one character of four bytes; a half on its own has no valid UTF-8 form.
      if (p_ == end_ || !p_->isLowSurrogate()) return std::nullopt;
      const char32_t code = QChar::surrogateToUcs4(c, p_->unicode());
      ++p_;
      text.push_back(char(0xF0 | (code >> 18)));
      text.push_back(char(0x80 | ((code >> 12) & 0x3F)));
      text.push_back(char(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(char(0x80 | (code & 0x3F)));
    } else if (QChar::isLowSurrogate(c)) {
      return std::nullopt;
    } else {
      text.push_back(char(0xE0 | (c >> 12)));
      text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return std::nullopt;
}

// As the library reads integers: unsigned when not negative, signed when negative. At most 18
// digits, so no value can overflow; longer ones and any fraction or exponent go to the library.
std::optional<Json> CompactReader::readInteger() {
  const bool negative = p_->unicode() == u'-';
  if (negative) ++p_;
  const QChar* first = p_;
  std::uint64_t value = 0;
  while (p_ < end_ && p_->unicode() >= u'0' && p_->unicode() <= u'9') {
    value = value * 10 + (p_->unicode() - u'0');
    ++p_;
  }
  const auto digits = p_ - first;
  // Refuses a lone minus and leading zeros: 0 passes, 007 does not.
  if (digits == 0 || digits > 18 || (digits > 1 && first->unicode() == u'0')) return std::nullopt;
  if (p_ < end_ && (p_->unicode() == u'.' || p_->unicode() == u'e' || p_->unicode() == u'E')) return std::nullopt;
  if (negative) return Json(-std::int64_t(value));
  return Json(value);
}

// Moves on only after a full match, so a failed try leaves the position for the next literal.
bool CompactReader::take(const char* literal) {
  const QChar* at = p_;
  for (; *literal; ++literal, ++at)
    if (at == end_ || at->unicode() != char16_t(*literal)) return false;
  p_ = at;
  return true;
}

std::optional<Json> CompactReader::read() {
  Expect expect = Expect::value;
  while (p_ < end_) {
    const char16_t c = p_->unicode();
    if (expect == Expect::key) {
      if (c != u'"') return std::nullopt;
      auto key = readString();
      if (!key || p_ == end_ || p_->unicode() != u':') return std::nullopt;
      ++p_;
      stack_.back().key = std::move(*key);
      expect = Expect::value;
      continue;
    }
    if (expect == Expect::separatorOrEnd) {
      if (stack_.empty()) return std::nullopt;  // text after the value
      const bool inObject = stack_.back().node->is_object();
      ++p_;
      if (c == u',') {
        expect = inObject ? Expect::key : Expect::value;
      } else if (c == (inObject ? u'}' : u']')) {
        // The state stays at separator or end, because the closed container is itself a finished
        // value of its parent.
        stack_.pop_back();
      } else {
        return std::nullopt;
      }
      continue;
    }
    if (c == u'{' || c == u'[') {
      if (stack_.size() >= kMaxDepth) return std::nullopt;
      // Placed while still empty and filled where it stands, so closing it needs no copy into the
      // parent.
      Json* container = put(c == u'{' ? Json::object() : Json::array());
      if (!container) return std::nullopt;
      // The journal's objects have a handful of members; growing one by one costs more.
      if (c == u'{') container->get_ptr<Json::object_t*>()->reserve(6);
      stack_.push_back({container, {}});
      ++p_;
      const char16_t close = c == u'{' ? u'}' : u']';
      // Empty containers must be closed here: elsewhere a closing bracket is accepted only after a
      // value, which is why [1,] is refused.
      if (p_ < end_ && p_->unicode() == close) {
        ++p_;
        stack_.pop_back();
        expect = Expect::separatorOrEnd;
      } else {
        expect = c == u'{' ? Expect::key : Expect::value;
      }
      continue;
    }
    std::optional<Json> scalar;
    if (c == u'"') {
      if (auto text = readString()) scalar = Json(std::move(*text));
    } else if (c == u'-' || (c >= u'0' && c <= u'9')) {
      scalar = readInteger();
    } else if (take("true")) {
      scalar = Json(true);
    } else if (take("false")) {
      scalar = Json(false);
    } else if (take("null")) {
      scalar = Json(nullptr);
    }
    if (!scalar || !put(std::move(*scalar))) return std::nullopt;
    expect = Expect::separatorOrEnd;
  }
  // The text may run out in the middle of a value: "[1" leaves a container open, and an empty text
  // never placed a root.
  if (!rootPlaced_ || !stack_.empty() || expect == Expect::key) return std::nullopt;
  return std::move(root_);
}

} // namespace

std::optional<nlohmann::ordered_json> readCompactJson(QStringView text) { return CompactReader(text).read(); }

} // namespace corvane
