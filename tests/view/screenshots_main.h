#pragma once

#include "pinned_fonts.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include <functional>

namespace corvane::test {

// The main of a screenshot tool: the Fusion style and the pinned font, then `shootAll` light and
// dark into the folder given as the first argument (the current folder without one).
inline int runScreenshots(int argc, char** argv, const std::function<void(const QString& folder, bool dark)>& shootAll) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(pinnedFont(10));
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  shootAll(folder, false);
  shootAll(folder, true);
  return 0;
}

} // namespace corvane::test
