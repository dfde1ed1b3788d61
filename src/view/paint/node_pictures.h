#pragma once

#include "view/canvas/analysis_marks.h"
#include "view/canvas/node_content_layout.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace corvane {

// The small pictures drawn on nodes: icons (from the fixed icon set or a priority digit),
// badges and the analysis mark badge. Each fills `rect` in `color`.
void paintNodeIcon(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color,
                   const QFont& digitFont);
void paintBadgePicture(QPainter& painter, NodeBadge badge, const QRectF& rect, const QColor& color);
void paintMarkPicture(QPainter& painter, AnalysisMarkKind kind, const QRectF& rect, const QColor& color);

} // namespace corvane
