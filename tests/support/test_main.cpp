#include "platform/process_exit.h"
#include "support/test_environment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  corvane::leaveCryptoStateToTheSystemAtExit();
  corvane::test::isolateUserFolders();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // What the tests left running ends before the process tears its libraries down.
  corvane::finishLeftoverWork();
  return result;
}
