#pragma once

#include "model/map_node.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>

#include <gtest/gtest.h>

namespace corvane::test {

// The font every measurement test lays text out in, so figures do not depend on the machine.
inline QFont pinnedFont() {
  static const bool loaded =
      QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0;
  EXPECT_TRUE(loaded) << "DejaVu Sans (fonts-dejavu-core) is needed by the measurement tests";
  return QFont(QStringLiteral("DejaVu Sans"));
}

inline MapNode textNode(const QString& id, const QString& text) {
  MapNode node;
  node.id = id;
  node.mapId = QStringLiteral("m");
  node.sheetId = QStringLiteral("s");
  node.text = text;
  return node;
}

} // namespace corvane::test
