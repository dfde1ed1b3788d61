/*
 * Checks how the program's arguments are turned into UTF-8 byte arrays without the program name.
 */
#include "runner/command_line.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CommandLineTest, ArgumentsAfterTheProgramNameAsUtf8) {
  const char* argv[] = {"/usr/bin/corvane", "a b", "c", "Zürich – 東京 🗺", "\xed\xa0\x80 lone surrogate", "\xff", "last"};
  // Seven entries give six arguments: an invalid one becomes an empty string and keeps its place,
  // so later indexes do not shift.
  const auto arguments = commandLineArgumentsUtf8(7, argv);
  ASSERT_EQ(arguments.size(), 6);
  EXPECT_EQ(arguments[0], "a b");
  EXPECT_EQ(arguments[1], "c");
  EXPECT_EQ(arguments[2], QByteArray("Zürich – 東京 🗺"));
  EXPECT_EQ(arguments[3], "");  // an encoded surrogate is not UTF-8
  EXPECT_EQ(arguments[4], "");
  EXPECT_EQ(arguments[5], "last");
}

TEST(CommandLineTest, ProgramNameAloneGivesNoArguments) {
  const char* argv[] = {"corvane"};
  EXPECT_TRUE(commandLineArgumentsUtf8(1, argv).isEmpty());
}

} // namespace
} // namespace corvane
