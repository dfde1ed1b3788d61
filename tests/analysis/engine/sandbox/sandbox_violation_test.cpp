/*
 * Checks how a refusal reads as text, and that errorText gives the same text when all it has is an
 * exception pointer.
 */
#include "analysis/engine/sandbox/sandbox_violation.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SandboxViolationTest, TheTextFormNamesTheKindAndTheMessageButNotTheHint) {
  const SandboxViolation tooLarge(SandboxRefusal::tooLarge, "That file is larger than 2048 KB.", QStringLiteral("Search it."));
  EXPECT_EQ(tooLarge.text(), "SandboxViolation(tooLarge): That file is larger than 2048 KB.");
  EXPECT_EQ(errorText(std::make_exception_ptr(tooLarge)), tooLarge.text());
  EXPECT_EQ(tooLarge.hint(), "Search it.");
  QStringList names;
  // The loop stops at wrongKind, so the list pins the names and their declaration order; an
  // enumerator added after wrongKind would not be visited.
  for (int kind = 0; kind <= int(SandboxRefusal::wrongKind); ++kind) names << enumName(SandboxRefusal(kind));
  EXPECT_EQ(names, (QStringList{"outsideRoot", "deniedPath", "secret", "binary", "tooLarge", "budgetExhausted", "missing", "wrongKind"}));
}

} // namespace
} // namespace corvane
