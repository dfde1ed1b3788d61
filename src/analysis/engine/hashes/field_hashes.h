#pragma once

#include <QString>

#include <optional>

namespace corvane {

// The hashes stored in a node's `cvx.analysisHash`: of its title (t), detail (d), note (n) and
// parent identity (p), each 8 lower-case hexadecimal digits. Stored as the present parts in that
// order, "t:<hash>;d:<hash>;n:<hash>;p:<hash>"; an empty text holds none.
struct FieldHashes {
  std::optional<QString> t;
  std::optional<QString> d;
  std::optional<QString> n;
  std::optional<QString> p;

  // Parts without a name, of another name or with a value that is not exactly 8 hexadecimal
  // digits are left out; the rest of the text still counts.
  static FieldHashes parse(const QString& text);
  QString format() const;

  bool operator==(const FieldHashes&) const = default;
};

enum class FieldOwner { analysis, user, unknown };

// unknown without a stored hash, analysis when it is the hash of `currentValue`, else user.
FieldOwner fieldOwner(const std::optional<QString>& storedHash, const QString& currentValue);

} // namespace corvane
