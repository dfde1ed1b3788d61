#pragma once

#include "model/map_document.h"

#include <QByteArray>

namespace corvane {

// Reads the XML form of XMind content ("content.xml") into a document holding every sheet.
// Throws a FormatException for invalid UTF-8 or XML, an entity declaration, a number past
// 64 bits in a range, a time stamp outside the range of dates or a topic deeper than 512 levels
// (found before any node is built).
MapDocument readXmindXmlContent(const QByteArray& contentBytes, const QString& fileName, const QString& mapId,
                                const QList<NamedStyle>& namedStyles, const QDateTime& importTime,
                                const MapDisplayOptions& displayOptions);

} // namespace corvane
