#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

#include <functional>

class QPainter;

namespace corvane {

// An icon that `draw` paints on a 24 by 24 grid with a round-capped pen of `strokeWidth`: in `color` (the
// palette's text colour when invalid) and, for the disabled state, in the palette's disabled text colour.
// Sharp at every common size and pixel ratio 2. Its pixmaps are painted when the icon is first shown
// or asked for: a screen makes icons for menus and bars its first frame never shows, each ten pixmaps.
QIcon lineIcon(const std::function<void(QPainter&)>& draw, const QPalette& palette, QColor color = {},
               double strokeWidth = 1.8);
// The same icon with all its pixmaps painted at once: what `lineIcon` shows, size for size.
QIcon paintedLineIcon(const std::function<void(QPainter&)>& draw, const QPalette& palette, QColor color = {},
                      double strokeWidth = 1.8);

// A padlock (body and shackle) on the 24 by 24 grid of `lineIcon`, in the painter's pen.
void drawPadlock(QPainter& painter);
// A cloud with an arrow down into it: fetching a model.
void drawDownloadCloud(QPainter& painter);
// An arrow down onto a tray: download.
void drawDownloadArrow(QPainter& painter);
// Two chain links: follow again.
void drawLink(QPainter& painter);
// Two chain links apart, struck through: stop following.
void drawLinkOff(QPainter& painter);
// A bin with its lid: delete.
void drawTrashOutline(QPainter& painter);
// A cross: close or cancel.
void drawCross(QPainter& painter);
// A circle with a tick in it: done.
void drawCheckCircle(QPainter& painter);
// A circle with an "i" in it: for your information.
void drawInfoCircle(QPainter& painter);
// A circle with an exclamation mark: something failed.
void drawErrorMark(QPainter& painter);
// A closed folder.
void drawFolder(QPainter& painter);
// An open folder, its front flap tipped forward.
void drawFolderOpen(QPainter& painter);
// A chevron pointing right; turn the painter a quarter for one pointing down.
void drawChevronRight(QPainter& painter);
// A four-pointed star with a small cross beside it: AI.
void drawSparkle(QPainter& painter);

} // namespace corvane
