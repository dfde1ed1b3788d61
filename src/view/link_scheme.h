#pragma once

#include <QString>

namespace corvane {

// True when the (trimmed) link parses as a URI whose scheme, lower-cased, is http, https or
// mailto. Every other scheme (javascript:, file:, data:, custom handlers) is dropped wherever
// stored or received text carries a link.
bool isAllowedLinkScheme(const QString& link);

} // namespace corvane
