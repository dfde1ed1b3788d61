#pragma once

#include "app/log/errors.h"
#include "model/map_document.h"

#include <stdexcept>

namespace corvane::test {

// What both content reader tests hand the readers and look up in what they give.

inline const QDateTime xmindImportTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

// `Reader` is readXmindJsonContent or readXmindXmlContent.
template <typename Reader>
MapDocument readContent(Reader reader, const QByteArray& content, const QString& fileName = QStringLiteral("notes.xmind")) {
  return reader(content, fileName, QStringLiteral("map-1"), QList<NamedStyle>{}, xmindImportTime, MapDisplayOptions{});
}

// The FormatException's message, or "no error".
template <typename Reader>
QString contentError(Reader reader, const QByteArray& content) {
  try {
    readContent(reader, content);
  } catch (const FormatException& error) {
    return error.message();
  }
  return QStringLiteral("no error");
}

inline const MapNode& nodeWithText(const MapDocument& document, const QString& text) {
  for (const MapNode& node : document.nodes) {
    if (node.text == text) return node;
  }
  throw std::runtime_error("no node " + text.toStdString());
}

} // namespace corvane::test
