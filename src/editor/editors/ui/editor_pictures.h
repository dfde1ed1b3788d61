#pragma once

#include "model/map_enums.h"

#include <QColor>
#include <QIcon>
#include <QString>

namespace corvane {

// The pictures of the node editors, drawn with the same painters as the canvas
// so that an icon looks the same in the editor as on the node.
QIcon nodeIconPicture(const QString &name, int size, const QColor &color);
QIcon shapePicture(NodeShape shape, int size, const QColor &color);
// A circle with a bar: no colour, or "blocked".
QIcon blockedPicture(int size, const QColor &color);
// The four-pointed star of everything AI.
QIcon sparklePicture(int size, const QColor &color);
QIcon linkPicture(int size, const QColor &color);

} // namespace corvane
