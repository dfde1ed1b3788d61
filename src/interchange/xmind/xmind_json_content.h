#pragma once

#include "model/map_document.h"

#include <QByteArray>

namespace corvane {

// Reads the JSON form of XMind content ("content.json") into a document holding every sheet.
// Throws a FormatException for invalid UTF-8 or JSON, nesting past maxJsonNesting, a number
// past 64 bits, a time stamp outside the range of dates or a topic deeper than 512 levels.
MapDocument readXmindJsonContent(const QByteArray& contentBytes, const QString& fileName, const QString& mapId,
                                 const QList<NamedStyle>& namedStyles, const QDateTime& importTime,
                                 const MapDisplayOptions& displayOptions);

// 512 levels of topics take about 1,550 levels of JSON (topic, children, list).
inline constexpr int maxJsonNesting = 2048;

} // namespace corvane
