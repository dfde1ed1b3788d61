#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace corvane {

// The values of a compact JSON text, as UTF-8 bytes, in a flat list read in one pass without
// decoding the text or building any JSON value: for readers that pick a few members out of ten
// thousand stored payloads. It accepts well-formed UTF-8 (no noncharacters) in what
// `readCompactJson` accepts of the decoded text, less objects that repeat a key or hold more than
// 32 members, so a text it reads is one whose JSON value its tokens describe exactly; for
// anything else the caller decodes the text and reads it as JSON. Offsets are 32-bit, which halves
// the tokens' size; a longer text is outside the form.
class CompactTape {
 public:
  enum class Type : unsigned char { object, array, string, number, trueValue, falseValue, null };
  struct Token {
    Type type;
    std::int32_t begin;     // a text's first character after its quote, else the value's first
    std::int32_t end;       // a text's closing quote, else just past the value
    std::int32_t keyBegin;  // an object member's key, without its quotes
    std::int32_t keyEnd;
    std::int32_t next;  // the token after this value and everything inside it
  };

  // False, leaving no tokens to rely on, when the text is outside that form.
  bool read(QByteArrayView text);

  QByteArrayView text() const { return text_; }
  const Token& operator[](qsizetype index) const { return tokens_[size_t(index)]; }
  QByteArrayView span(const Token& token) const { return text_.sliced(token.begin, token.end - token.begin); }
  // The value's whole text, a text's quotes included.
  QByteArrayView json(const Token& token) const {
    const qsizetype quote = token.type == Type::string ? 1 : 0;
    return text_.sliced(token.begin - quote, token.end - token.begin + 2 * quote);
  }
  QByteArrayView key(const Token& token) const { return text_.sliced(token.keyBegin, token.keyEnd - token.keyBegin); }

 private:
  qsizetype stringEnd(qsizetype at) const;
  qsizetype integerEnd(qsizetype at) const;
  bool repeatsKey(qsizetype object, qsizetype member) const;

  QByteArrayView text_;
  std::vector<Token> tokens_;  // kept from one text to the next
  std::vector<qsizetype> open_;
};

} // namespace corvane
