#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

namespace corvane {

// The chip beside a collapsed node that tells how many nodes it hides and expands it on a tap:
// 6 px from the node's edge on the side where its children lie, centred on its height.
struct ExpandChip {
  QString nodeId;
  int hiddenCount = 0;
  QRectF rect; // scene coordinates

  bool operator==(const ExpandChip&) const = default;

  QString text() const { return QLatin1Char('+') + QString::number(hiddenCount); }
  QString tooltip() const { return QStringLiteral("Expand (%1 hidden)").arg(hiddenCount); }
};

QFont expandChipFont(const QFont& base);
ExpandChip expandChipBeside(const QString& nodeId, const QRectF& nodeRect, bool childrenOnLeft, int hiddenCount,
                            const QFont& base);

} // namespace corvane
