#include "platform/process_exit.h"
#include "support/test_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  corvane::leaveCryptoStateToTheSystemAtExit();
  corvane::test::isolateUserFolders();
  // Test discovery runs the binary without the tests' environment, so the platform is set here.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // What the tests left running ends before the process tears its libraries down.
  corvane::finishLeftoverWork();
  return result;
}
