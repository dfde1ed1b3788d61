#pragma once

#include "app/log/log.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {

// Every line the test executable logs goes to one file; the text written so far.
inline QString capturedLog() {
  static QTemporaryDir dir;
  static const QString path = dir.filePath("test.log");
  static const bool opened = Log::openSink(path);
  EXPECT_TRUE(opened);
  Log::flush();
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QString::fromUtf8(file.readAll());
}

} // namespace corvane::test
