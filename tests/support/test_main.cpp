#include "support/test_environment.h"

#include <QCoreApplication>

#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  corvane::test::isolateUserFolders();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Work still running on a worker must end before the process tears its libraries down.
  QThreadPool::globalInstance()->waitForDone();
  return result;
}
