#pragma once

#include <QString>

namespace corvane {

// "1 node", else the count and "nodes".
QString formatNodeCount(qint64 count);

} // namespace corvane
