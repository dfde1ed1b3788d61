#pragma once

#include <QString>

namespace corvane {

// "1 node", else the count and "nodes".
QString formatNodeCount(qint64 count);

// Rounding for the estimates the analysis screens show; every rounding is half away from zero.
// step × round(value ÷ step).
double roundToStep(double value, double step);
// To 1 below 20, to 5 from 20 to 99, to 10 from 100; at least 1.
qint64 roundComponentCount(qint64 count);
// To 1 below 10 minutes, to 5 from 10; at least 1.
qint64 roundMinutes(double minutes);
// To halves below 3 hours, to wholes from 3; at least 1.
double roundHours(double hours);
// "2", "1.5".
QString formatHours(double hours);

// The digits in groups of three apart by ",": "1,234,567", "-1,234".
QString groupThousands(qint64 number);
// "1 file", "19 files", and from 20 roughly, to two significant digits: "~240 files", "~1,200 files".
QString formatFileCount(qint64 count);
// "1 source file", "1,234 source files".
QString formatSourceFileCount(qint64 count);

} // namespace corvane
