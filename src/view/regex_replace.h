#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>

namespace corvane {

// Every match of `pattern` in `text` replaced by what `replacement` makes of it; the text
// between matches is kept as it is. Unlike QString::replace, no character of the replacement
// has a meaning of its own, which matters when the replacement is TeX full of backslashes.
QString replaceMatches(const QString& text, const QRegularExpression& pattern,
                       const std::function<QString(const QRegularExpressionMatch&)>& replacement);

} // namespace corvane
