#include "model/plain_json_lists.h"

#include <algorithm>

namespace corvane {

namespace {

// Walks compact JSON text made of fixed punctuation and strings without escapes.
class PlainJson {
 public:
  explicit PlainJson(QStringView text) : rest_(text) {}

  bool take(QStringView literal) {
    // Compared here rather than with startsWith: the literals are a few characters long and the
    // call would cost more than the comparison.
    if (rest_.size() < literal.size() || !std::equal(literal.begin(), literal.end(), rest_.begin())) return false;
    rest_ = rest_.sliced(literal.size());
    return true;
  }

  // A quoted string; none at an escape, a control character or a surrogate (the parser reads the
  // UTF-8 form, in which a lone surrogate becomes a question mark).
  std::optional<QString> plainString() {
    if (!take(u"\"")) return std::nullopt;
    for (qsizetype i = 0; i < rest_.size(); ++i) {
      const char16_t c = rest_[i].unicode();
      if (c == u'"') {
        QString text = rest_.first(i).toString();
        rest_ = rest_.sliced(i + 1);
        return text;
      }
      if (c == u'\\' || c < 0x20 || QChar::isSurrogate(c)) return std::nullopt;
    }
    return std::nullopt;
  }

  bool atEnd() const { return rest_.isEmpty(); }

 private:
  QStringView rest_;
};

// "[]" or "[" item ("," item)* "]" and nothing after it.
template <class Item, class ReadItem>
std::optional<QList<Item>> plainList(QStringView text, ReadItem&& readItem) {
  PlainJson json(text);
  if (!json.take(u"[")) return std::nullopt;
  QList<Item> items;
  if (!json.take(u"]")) {
    do {
      std::optional<Item> item = readItem(json);
      if (!item) return std::nullopt;
      items.append(std::move(*item));
    } while (json.take(u","));
    if (!json.take(u"]")) return std::nullopt;
  }
  if (!json.atEnd()) return std::nullopt;
  return items;
}

} // namespace

std::optional<QStringList> plainTextList(QStringView json) {
  return plainList<QString>(json, [](PlainJson& item) { return item.plainString(); });
}

std::optional<NodeAttributeList> plainAttributeList(QStringView json) {
  return plainList<NodeAttribute>(json, [](PlainJson& item) -> std::optional<NodeAttribute> {
    if (!item.take(u"{\"key\":")) return std::nullopt;
    std::optional<QString> key = item.plainString();
    if (!key || !item.take(u",\"value\":")) return std::nullopt;
    std::optional<QString> value = item.plainString();
    if (!value || !item.take(u"}")) return std::nullopt;
    return NodeAttribute{std::move(*key), std::move(*value)};
  });
}

} // namespace corvane
