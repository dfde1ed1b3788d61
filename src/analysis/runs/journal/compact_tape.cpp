#include "analysis/runs/journal/compact_tape.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace corvane {

namespace {

// As `readCompactJson` allows, so that any value of a text read here reads there too.
constexpr size_t kMaxDepth = 64;
// Keeps the check for repeated keys within a small multiple of the text's length.
constexpr qsizetype kMaxMembers = 32;

bool takes(QByteArrayView text, qsizetype& at, QByteArrayView literal) {
  if (!text.sliced(at).startsWith(literal)) return false;
  at += literal.size();
  return true;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence of a character at `p` beyond ASCII, or 0: no
// overlong forms, surrogates, values past U+10FFFF or noncharacters, so that decoding gives back
// exactly the character the bytes spell.
qsizetype sequenceLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = p[0];
  qsizetype length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (end - p < length) return 0;
  for (qsizetype i = 1; i < length; ++i) {
    if (!isContinuation(p[i])) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool nonCharacter = (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
  if (overlong || surrogate || code > 0x10FFFF || nonCharacter) return 0;
  return length;
}

// Of eight bytes, the flags (the high bit of each byte) of those that are a quote, a backslash, a
// control character or beyond ASCII: the bytes of a text are looked at one by one only there. The
// first byte in memory is the lowest; a borrow can flag a byte above a flagged one, never below,
// so the lowest flag is always right.
std::uint64_t bytesNeedingALook(const unsigned char* p) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t high = 0x8080808080808080;
  std::uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  const std::uint64_t quotes = bytes ^ (ones * '"');
  const std::uint64_t backslashes = bytes ^ (ones * '\\');
  const std::uint64_t found = ((quotes - ones) & ~quotes) | ((backslashes - ones) & ~backslashes) | ((bytes - ones * 0x20) & ~bytes) | bytes;
  return found & high;
}

// How many bytes come before the first flagged one.
qsizetype bytesBeforeFlag(std::uint64_t flags) { return std::countr_zero(flags) / 8; }

bool sameBytes(QByteArrayView a, QByteArrayView b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

} // namespace

// Just past the closing quote of the text whose opening quote is at `at`, -1 for a text outside
// the form: as `readCompactJson`, no escapes and no control characters. Positions are passed and
// returned by value, so they stay in registers.
qsizetype CompactTape::stringEnd(qsizetype at) const {
  const auto* const base = reinterpret_cast<const unsigned char*>(text_.data());
  const unsigned char* p = base + at + 1;
  const unsigned char* const end = base + text_.size();
  while (p < end) {
    if (end - p >= 8) {
      const std::uint64_t flags = bytesNeedingALook(p);
      if (flags == 0) {
        p += 8;
        continue;
      }
      p += bytesBeforeFlag(flags);
    }
    const unsigned char c = *p;
    if (c == '"') return p + 1 - base;
    if (c == '\\' || c < 0x20) return -1;
    if (c < 0x80) {  // only within the last eight bytes
      ++p;
      continue;
    }
    const qsizetype length = sequenceLength(p, end);
    if (length == 0) return -1;
    p += length;
  }
  return -1;
}

// Just past an integer of at most 18 digits without a leading zero, as `readCompactJson` reads
// them; -1 for any other number.
qsizetype CompactTape::integerEnd(qsizetype at) const {
  const qsizetype end = text_.size();
  if (text_[at] == '-') ++at;
  const qsizetype first = at;
  while (at < end && text_[at] >= '0' && text_[at] <= '9') ++at;
  const qsizetype digits = at - first;
  if (digits == 0 || digits > 18 || (digits > 1 && text_[first] == '0')) return -1;
  return at == end || (text_[at] != '.' && text_[at] != 'e' && text_[at] != 'E') ? at : -1;
}

// Whether `member`, the newest value of the open `object`, repeats the key of an earlier one or
// is one too many.
bool CompactTape::repeatsKey(qsizetype object, qsizetype member) const {
  const QByteArrayView newKey = key(tokens_[size_t(member)]);
  qsizetype count = 1;
  for (qsizetype at = object + 1; at < member; at = tokens_[size_t(at)].next) {
    if (++count > kMaxMembers || sameBytes(key(tokens_[size_t(at)]), newKey)) return true;
  }
  return false;
}

bool CompactTape::read(QByteArrayView text) {
  text_ = text;
  tokens_.clear();
  open_.clear();
  if (text.size() > std::numeric_limits<std::int32_t>::max()) return false;
  enum class Expect { value, key, separatorOrEnd };
  Expect expect = Expect::value;
  qsizetype keyBegin = 0;
  qsizetype keyEnd = 0;
  qsizetype at = 0;
  const qsizetype end = text.size();
  while (at < end) {
    const char c = text[at];
    if (expect == Expect::key) {
      if (c != '"') return false;
      keyBegin = at + 1;
      at = stringEnd(at);
      if (at < 0) return false;
      keyEnd = at - 1;
      if (at == end || text[at] != ':') return false;
      ++at;
      expect = Expect::value;
      continue;
    }
    if (expect == Expect::separatorOrEnd) {
      if (open_.empty()) return false;  // text after the value
      Token& container = tokens_[size_t(open_.back())];
      const bool inObject = container.type == Type::object;
      ++at;
      if (c == ',') {
        expect = inObject ? Expect::key : Expect::value;
      } else if (c == (inObject ? '}' : ']')) {
        container.end = std::int32_t(at);
        container.next = std::int32_t(tokens_.size());
        open_.pop_back();
      } else {
        return false;
      }
      continue;
    }
    const qsizetype index = qsizetype(tokens_.size());
    const qsizetype parent = open_.empty() ? -1 : open_.back();
    const bool inObject = parent >= 0 && tokens_[size_t(parent)].type == Type::object;
    bool opens = false;
    // Filled in place: a token built aside and copied in costs more than the rest of the read.
    Token& token = tokens_.emplace_back();
    token.type = Type::null;
    token.begin = std::int32_t(at);
    token.keyBegin = std::int32_t(inObject ? keyBegin : 0);
    token.keyEnd = std::int32_t(inObject ? keyEnd : 0);
    token.next = std::int32_t(index + 1);
    if (c == '{' || c == '[') {
      if (open_.size() >= kMaxDepth) return false;
      token.type = c == '{' ? Type::object : Type::array;
      ++at;
      if (at < end && text[at] == (c == '{' ? '}' : ']')) {
        ++at;
        token.end = std::int32_t(at);
        expect = Expect::separatorOrEnd;
      } else {
        opens = true;
        expect = c == '{' ? Expect::key : Expect::value;
      }
    } else {
      if (c == '"') {
        token.type = Type::string;
        token.begin = std::int32_t(at + 1);
        at = stringEnd(at);
        if (at < 0) return false;
        token.end = std::int32_t(at - 1);
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        token.type = Type::number;
        at = integerEnd(at);
        if (at < 0) return false;
        token.end = std::int32_t(at);
      } else if (takes(text, at, QByteArrayView("true"))) {
        token.type = Type::trueValue;
        token.end = std::int32_t(at);
      } else if (takes(text, at, QByteArrayView("false"))) {
        token.type = Type::falseValue;
        token.end = std::int32_t(at);
      } else if (takes(text, at, QByteArrayView("null"))) {
        token.end = std::int32_t(at);
      } else {
        return false;
      }
      expect = Expect::separatorOrEnd;
    }
    if (inObject && repeatsKey(parent, index)) return false;
    if (opens) open_.push_back(index);
  }
  return !tokens_.empty() && open_.empty() && expect == Expect::separatorOrEnd;
}

} // namespace corvane
