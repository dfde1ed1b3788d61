#pragma once

class QPainter;

namespace corvane {

// Pictures of the failure and diagnostics views on the 24 by 24 grid of `lineIcon`, in the
// painter's pen.

// A tick.
void drawCheckMark(QPainter& painter);
// A circle with a cross in it: something failed.
void drawFailedMark(QPainter& painter);
// An empty circle: not started yet.
void drawOpenCircle(QPainter& painter);
// A circular arrow: try again.
void drawRefreshArrow(QPainter& painter);
// Three linked nodes with a tick beside them: check the connection.
void drawNetworkCheck(QPainter& painter);
// A circle struck through: stopped by the user.
void drawStoppedMark(QPainter& painter);

} // namespace corvane
