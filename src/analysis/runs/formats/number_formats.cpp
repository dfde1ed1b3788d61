#include "analysis/runs/formats/number_formats.h"

namespace corvane {

QString formatNodeCount(qint64 count) {
  return count == 1 ? QStringLiteral("1 node") : QString::number(count) + QStringLiteral(" nodes");
}

} // namespace corvane
