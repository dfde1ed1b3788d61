#pragma once

#include "model/map_display_options.h"
#include "model/map_records.h"

#include <QByteArray>

namespace corvane {

// What "styles.xml" gives a workbook: its topic styles and the map's edge colours.
struct XmindStyles {
  QList<NamedStyle> namedStyles;
  MapDisplayOptions displayOptions;
};

// Each topic style becomes a named style with a new id, named by its XMind id, which is what a
// topic's style reference names. Throws a FormatException for invalid UTF-8 or XML.
XmindStyles readXmindStyles(const QByteArray& stylesBytes, const QString& mapId);

} // namespace corvane
