#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace corvane {

// Lines end at "\n", "\r\n" or "\r"; a final line break does not start an empty last line.
std::vector<QStringView> splitTextLines(QStringView text);

// The first `limit` characters and "…" when the text is longer; the text itself otherwise.
QString cutWithEllipsis(QStringView text, int limit);

} // namespace corvane
