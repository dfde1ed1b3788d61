/*
 * Converts the cache's index between JSON bytes and a map, and decides which names may stand in
 * it. Parsing is all or nothing: one bad key or member rejects the whole text, so a caller gets a
 * complete index or none.
 */
#include "articles/corpus/store_index.h"

#include "app/log/json_depth.h"

#include <QList>

#include <nlohmann/json.hpp>

namespace corvane {

bool isStorableName(const QString& name) {
  if (name.isEmpty() || name.contains(u'\\') || name.contains(QChar(0))) return false;
  if (name == QLatin1String(".store-index") || name == QLatin1String("dataset.json")) return false;
  // A leading, trailing or doubled slash makes an empty segment, so "/a", "a/" and "a//b" fail
  // here as "a/../b" does.
  for (const QStringView segment : QStringView(name).split(u'/'))
    if (segment.isEmpty() || segment == u"." || segment == u"..") return false;
  return true;
}

std::optional<StoreIndex> parseStoreIndex(const QByteArray& bytes) {
  const std::string_view text(bytes.constData(), size_t(bytes.size()));
  // Nesting is checked first, so text that is too deep is refused before the parser builds a tree
  // from it.
  if (jsonTooDeepAt(text) >= 0) return std::nullopt;
  // With exceptions turned off, malformed text comes back as a discarded value, tested next.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  StoreIndex index;
  for (const auto& [key, member] : value.items()) {
    const QString name = QString::fromStdString(key);
    if (!isStorableName(name) || !member.is_object() || member.size() != 2) return std::nullopt;
    const auto size = member.find("size");
    const auto used = member.find("used");
    // Together with the size of two checked above, finding both keys proves that there is no
    // third.
    if (size == member.end() || used == member.end() || !size->is_number_integer() || !used->is_number_integer())
      return std::nullopt;
    index[name] = {size->get<qint64>(), used->get<qint64>()};
  }
  return index;
}

QByteArray serialiseStoreIndex(const StoreIndex& index) {
  nlohmann::json value = nlohmann::json::object();
  for (const auto& [name, entry] : index) value[name.toStdString()] = {{"size", entry.size}, {"used", entry.used}};
  return QByteArray::fromStdString(value.dump());
}

} // namespace corvane
