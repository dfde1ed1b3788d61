#pragma once

#include "app/log/errors.h"
#include "model/map_node.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace corvane {

// Keys that begin with "cvx." belong to the application (analysis marks and roles): they
// survive the user's edits of the other attributes and are never shown as editable.
inline constexpr QLatin1StringView reservedAttributePrefix{"cvx."};

// Raised for an argument outside the set a function accepts; `name` says which argument.
class InvalidArgumentError : public ArgumentError {
 public:
  InvalidArgumentError(QString name, QString value, QString message)
      : ArgumentError(std::move(message)), name_(std::move(name)), value_(std::move(value)) {}
  const QString& name() const { return name_; }
  const QString& value() const { return value_; }

 private:
  QString name_;
  QString value_;
};

// Reserved keys in first-appearance order, each with the last value given for it.
using ReservedAttributeMap = QList<NodeAttribute>;
// New values for reserved keys, in order; none removes the key.
using ReservedAttributeChanges = QList<std::pair<QString, std::optional<QString>>>;

// True when the key, trimmed and lower-cased, begins with "cvx.".
bool isReservedAttributeKey(const QString& key);

NodeAttributeList visibleAttributes(const NodeAttributeList& list);
NodeAttributeList visibleAttributes(const MapNode& node);
ReservedAttributeMap reservedAttributeMap(const NodeAttributeList& list);
bool sameAttributeList(const NodeAttributeList& a, const NodeAttributeList& b);
QString visibleAttributesJson(const NodeAttributeList& list);
// The edited list's visible entries, then the previous list's reserved entries.
NodeAttributeList mergeReservedAttributes(const NodeAttributeList& previous, const NodeAttributeList& edited);
// All of `second` when both have the same visible entries; otherwise the visible entries of
// `first` followed by the reserved entries of `second`.
QString encodeNodeAttributes(const NodeAttributeList& first, const NodeAttributeList& second);
// Empty for none; throws a FormatException for anything but a list of {"key","value"} texts.
NodeAttributeList decodeNodeAttributes(const std::optional<QString>& attributesJson);

// Sets, replaces or removes reserved entries: an existing key keeps the place of its first entry
// (later repeats are dropped), new keys are appended in the order of the changes. Throws
// InvalidArgumentError (name "reserved") for a key that is not reserved, before changing anything.
NodeAttributeList setReservedAttributes(const NodeAttributeList& list, const ReservedAttributeChanges& changes);

// The node without the attributes a paste must not carry over (which run wrote it, its hashes
// and marks); the node itself when it holds none of them. Keys are compared exactly.
MapNode stripAnalysisAttributes(const MapNode& node);

} // namespace corvane
