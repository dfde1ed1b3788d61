#include "canvas_fixture.h"
#include "view/canvas/alike_in_step.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace corvane {
namespace {

// The first entry not alike, found on one thread and in parts on threads of their own: entries
// that differ at the first and last of the run compared here, on either side of every part's
// edge, several in later parts that finish first, and at random; never one asked for past the end.
TEST(AlikeInStep, FindsTheFirstEntryNotAlikeWhereverThePartsSplitTheRun) {
  constexpr qsizetype perPart = 64;
  QRandomGenerator random(17);
  // On threads, and one after another both ways, so that a part after the first one to differ
  // both finds it done and finishes before it.
  const std::vector<std::pair<const char*, PartsRunner>> runners{
      {"on threads", test::runOnThreads},
      {"in order", [](int parts, const std::function<void(int)>& work) {
         for (int part = 0; part < parts; ++part) work(part);
       }},
      {"last first", [](int parts, const std::function<void(int)>& work) {
         for (int part = parts; part-- > 0;) work(part);
       }}};
  for (const qsizetype count : {0, 1, 63, 64, 65, 191, 1000, 5003}) {
    std::vector<std::vector<qsizetype>> cases{{}, {0}, {perPart - 1}, {perPart}, {count - 1}, {count / 2, count - 2}};
    for (int parts = 2; parts <= 7; ++parts)
      for (int part = 1; part < parts; ++part) {
        const qsizetype edge = perPart + (count - perPart) * part / parts;
        cases.push_back({edge - 1});
        cases.push_back({edge});
        cases.push_back({edge, count - 1});
      }
    for (int round = 0; round < 20 && count > 0; ++round)
      cases.push_back({random.bounded(count), random.bounded(count), random.bounded(count)});
    for (const std::vector<qsizetype>& different : cases) {
      std::vector<char> differs(size_t(count), 0);
      for (const qsizetype at : different)
        if (at >= 0 && at < count) differs[size_t(at)] = 1;
      qsizetype expected = 0;
      while (expected < count && !differs[size_t(expected)]) ++expected;
      std::atomic<bool> pastTheEnd{false};
      const auto same = [&](qsizetype k) {
        if (k < 0 || k >= count) {
          pastTheEnd = true;
          return false;
        }
        return !differs[size_t(k)];
      };
      for (const int mostParts : {1, 3, 7})
        for (const auto& [runner, run] : runners) {
          SCOPED_TRACE(testing::Message() << "count " << count << ", parts at most " << mostParts << " " << runner
                                          << ", first differing " << expected);
          EXPECT_EQ(alikeInStep(count, same, perPart, mostParts, run), expected);
          EXPECT_FALSE(pastTheEnd);
        }
    }
  }
}

} // namespace
} // namespace corvane
