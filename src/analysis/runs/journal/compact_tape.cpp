#include "analysis/runs/journal/compact_tape.h"

#include <QString>

namespace corvane {

namespace {

// As `readCompactJson` allows, so that any value of a text read here reads there too.
constexpr size_t kMaxDepth = 64;
// Keeps the check for repeated keys within a small multiple of the text's length.
constexpr qsizetype kMaxMembers = 32;

bool takes(QStringView text, qsizetype& at, QLatin1StringView literal) {
  if (!text.sliced(at).startsWith(literal)) return false;
  at += literal.size();
  return true;
}

} // namespace

// From the opening quote to just past the closing one; as `readCompactJson`, no escapes, no
// control characters and no unpaired surrogates.
bool CompactTape::readString(qsizetype& at) const {
  const char16_t* const base = text_.utf16();
  const char16_t* p = base + at + 1;
  const char16_t* const end = base + text_.size();
  while (p < end) {
    const char16_t c = *p++;
    if (c == u'"') {
      at = p - base;
      return true;
    }
    if (c == u'\\' || c < 0x20) return false;
    if (QChar::isSurrogate(c)) {
      if (!QChar::isHighSurrogate(c) || p == end || !QChar::isLowSurrogate(*p)) return false;
      ++p;
    }
  }
  return false;
}

// Integers of at most 18 digits without a leading zero, as `readCompactJson` reads them.
bool CompactTape::readInteger(qsizetype& at) const {
  const qsizetype end = text_.size();
  if (text_[at].unicode() == u'-') ++at;
  const qsizetype first = at;
  while (at < end && text_[at].unicode() >= u'0' && text_[at].unicode() <= u'9') ++at;
  const qsizetype digits = at - first;
  if (digits == 0 || digits > 18 || (digits > 1 && text_[first].unicode() == u'0')) return false;
  return at == end || (text_[at].unicode() != u'.' && text_[at].unicode() != u'e' && text_[at].unicode() != u'E');
}

// Whether `member`, the newest value of the open `object`, repeats the key of an earlier one or
// is one too many.
bool CompactTape::repeatsKey(qsizetype object, qsizetype member) const {
  const QStringView newKey = key(tokens_[size_t(member)]);
  qsizetype count = 1;
  for (qsizetype at = object + 1; at < member; at = tokens_[size_t(at)].next) {
    if (++count > kMaxMembers || sameText(key(tokens_[size_t(at)]), newKey)) return true;
  }
  return false;
}

bool CompactTape::read(QStringView text) {
  text_ = text;
  tokens_.clear();
  open_.clear();
  enum class Expect { value, key, separatorOrEnd };
  Expect expect = Expect::value;
  qsizetype keyBegin = 0;
  qsizetype keyEnd = 0;
  qsizetype at = 0;
  const qsizetype end = text.size();
  while (at < end) {
    const char16_t c = text[at].unicode();
    if (expect == Expect::key) {
      if (c != u'"') return false;
      keyBegin = at + 1;
      if (!readString(at)) return false;
      keyEnd = at - 1;
      if (at == end || text[at].unicode() != u':') return false;
      ++at;
      expect = Expect::value;
      continue;
    }
    if (expect == Expect::separatorOrEnd) {
      if (open_.empty()) return false;  // text after the value
      Token& container = tokens_[size_t(open_.back())];
      const bool inObject = container.type == Type::object;
      ++at;
      if (c == u',') {
        expect = inObject ? Expect::key : Expect::value;
      } else if (c == (inObject ? u'}' : u']')) {
        container.end = at;
        container.next = qsizetype(tokens_.size());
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
    token.begin = at;
    token.keyBegin = inObject ? keyBegin : 0;
    token.keyEnd = inObject ? keyEnd : 0;
    token.next = index + 1;
    if (c == u'{' || c == u'[') {
      if (open_.size() >= kMaxDepth) return false;
      token.type = c == u'{' ? Type::object : Type::array;
      ++at;
      if (at < end && text[at].unicode() == (c == u'{' ? u'}' : u']')) {
        ++at;
        token.end = at;
        expect = Expect::separatorOrEnd;
      } else {
        opens = true;
        expect = c == u'{' ? Expect::key : Expect::value;
      }
    } else {
      if (c == u'"') {
        token.type = Type::string;
        token.begin = at + 1;
        if (!readString(at)) return false;
        token.end = at - 1;
      } else if (c == u'-' || (c >= u'0' && c <= u'9')) {
        token.type = Type::number;
        if (!readInteger(at)) return false;
        token.end = at;
      } else if (takes(text, at, QLatin1StringView("true"))) {
        token.type = Type::trueValue;
        token.end = at;
      } else if (takes(text, at, QLatin1StringView("false"))) {
        token.type = Type::falseValue;
        token.end = at;
      } else if (takes(text, at, QLatin1StringView("null"))) {
        token.end = at;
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
