#pragma once

#include <QFont>

namespace corvane::test {

// DejaVu Sans from the fonts-dejavu-core package, registered with the application so that
// measurements do not depend on the machine's font choice. Needs a QGuiApplication.
QFont pinnedFont(qreal pointSize = 12);

} // namespace corvane::test
