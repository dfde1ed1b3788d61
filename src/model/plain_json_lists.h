#pragma once

#include "model/node_attribute.h"

#include <QStringList>
#include <QStringView>

#include <optional>

namespace corvane {

// The list columns read without the JSON parser when they hold the compact form jsonText writes
// and their texts need no escapes: most nodes carry short lists of plain texts, and a full parse
// of each would cost more than the rest of reading the node. None for any other text, which is
// then left to the parser, so the result never differs from parsing.
std::optional<QStringList> plainTextList(QStringView json);
// [{"key":"k","value":"v"}, ...] as NodeAttribute::toJson writes it.
std::optional<NodeAttributeList> plainAttributeList(QStringView json);

} // namespace corvane
