#include "ai/providers/jobs/ai_job_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace corvane;

namespace {

using K = AiActivityKind;

bool granted(const AiJobAcquireResult& result) { return std::holds_alternative<AiJobGranted>(result); }

AiJobLease take(AiJobRegistry& registry, K kind, const QString& subject = {}) {
  auto result = registry.acquire(kind, QStringLiteral("map-1"), subject);
  if (!granted(result)) throw std::logic_error("acquire refused");
  return std::move(std::get<AiJobGranted>(result).lease);
}

} // namespace

TEST(AiJobRegistry, AnalysisExcludesEveryJobAndIsExcludedByAny) {
  const std::vector<K> others{K::chat, K::nodeExtend, K::mapExtend, K::research};
  struct Case {
    K holder;
    K wanted;
    bool grants;
  };
  std::vector<Case> cases{{K::analysis, K::analysis, false}};
  for (const K other : others) {
    cases.push_back({K::analysis, other, false});
    cases.push_back({other, K::analysis, false});
    for (const K second : others) cases.push_back({other, second, true});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE((enumName(c.holder) + u' ' + enumName(c.wanted)).toStdString());
    AiJobRegistry registry;
    auto holder = take(registry, c.holder, QStringLiteral("held"));
    const auto result = registry.acquire(c.wanted, QStringLiteral("map-2"), QStringLiteral("wanted"));
    EXPECT_EQ(granted(result), c.grants);
    if (!c.grants) {
      EXPECT_EQ(std::get<AiJobBusy>(result).blocking.kind, c.holder);
      EXPECT_EQ(registry.current().kind, c.holder) << "a refusal registers nothing";
    }
  }
}

TEST(AiJobRegistry, CurrentIsTheFirstAnalysisElseTheLatestElseIdle) {
  AiJobRegistry registry;
  std::vector<K> published;
  QObject::connect(&registry, &AiJobRegistry::currentChanged, [&](const AiJob& job) { published.push_back(job.kind); });

  EXPECT_EQ(registry.published().kind, K::none);
  auto chat = take(registry, K::chat);
  auto extend = take(registry, K::nodeExtend, QStringLiteral("Roots"));
  EXPECT_EQ(registry.current().kind, K::nodeExtend);
  extend.release();
  EXPECT_EQ(registry.current().kind, K::chat);
  chat.release();
  EXPECT_EQ(registry.current().kind, K::none);
  EXPECT_TRUE(registry.current().label().isEmpty());

  auto analysis = take(registry, K::analysis, QStringLiteral("corvane"));
  EXPECT_EQ(registry.published().label(), QStringLiteral("Analysis of corvane"));
  EXPECT_EQ(published, (std::vector<K>{K::chat, K::nodeExtend, K::chat, K::none, K::analysis}));
}

TEST(AiJobRegistry, LeaseComesBackWhenTheJobThrowsAndReleasingTwiceDoesNothing) {
  AiJobRegistry registry;
  try {
    auto lease = take(registry, K::analysis);
    throw std::runtime_error("analysis failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(registry.current().kind, K::none);

  auto first = take(registry, K::chat);
  auto second = take(registry, K::research, QStringLiteral("Soil"));
  int publishes = 0;
  QObject::connect(&registry, &AiJobRegistry::currentChanged, [&] { ++publishes; });
  first.release();
  first.release();
  EXPECT_EQ(publishes, 1);
  EXPECT_EQ(registry.current().kind, K::research);

  AiJobLease moved = std::move(second);
  second.release(); // the moved-from lease no longer holds the job
  EXPECT_EQ(registry.current().kind, K::research);
}

TEST(AiJobRegistry, IdsAreNeverReused) {
  AiJobRegistry registry;
  std::vector<qint64> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(take(registry, K::chat).id());
  auto held = take(registry, K::chat);
  EXPECT_EQ(ids, (std::vector<qint64>{0, 1, 2}));
  EXPECT_EQ(held.id(), 3);
}

TEST(AiJobRegistry, LeaseOutlivingItsRegistryReleasesNothing) {
  auto registry = std::make_unique<AiJobRegistry>();
  auto lease = take(*registry, K::chat);
  registry.reset();
  lease.release();
  lease.setStopAction([] {});
}

TEST(AiJobRegistry, BusySentencesAndStopAction) {
  AiJobRegistry registry;
  auto analysis = take(registry, K::analysis, QStringLiteral("garden"));
  auto refused = registry.acquire(K::chat, QStringLiteral("map-1"), {});
  auto before = chatBusyNotice(std::get<AiJobBusy>(refused).blocking);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->text, QStringLiteral("Analysis of garden is using the model. Stop it to chat."));
  EXPECT_FALSE(before->stopAction) << "no stop button before the analysis sets its action";

  int stops = 0;
  analysis.setStopAction([&] { ++stops; });
  auto after = chatBusyNotice(registry.published());
  ASSERT_TRUE(after && after->stopAction);
  after->stopAction();
  EXPECT_EQ(stops, 1);
  analysis.release();

  auto chat = take(registry, K::chat);
  auto blocker = modelBusyNotice(registry.current(), K::analysis, QStringLiteral("analyse a project"));
  ASSERT_TRUE(blocker);
  EXPECT_EQ(blocker->text, QStringLiteral("A chat reply is using the model. Wait for it to finish to analyse a project."));
  EXPECT_FALSE(blocker->stopAction);
  EXPECT_FALSE(modelBusyNotice(registry.current(), K::nodeExtend, QStringLiteral("extend this node")));
  EXPECT_FALSE(chatBusyNotice(AiJob{}));
}

TEST(AiJob, Labels) {
  const QString open(QChar(0x201C)), close(QChar(0x201D));
  const struct {
    K kind;
    QString subject;
    QString label;
  } cases[] = {
      {K::none, {}, {}},
      {K::analysis, {}, QStringLiteral("An analysis")},
      {K::analysis, QStringLiteral("src"), QStringLiteral("Analysis of src")},
      {K::chat, QStringLiteral("ignored"), QStringLiteral("A chat reply")},
      {K::nodeExtend, {}, QStringLiteral("An AI extend")},
      {K::nodeExtend, QStringLiteral("Roots"), QStringLiteral("An AI extend of ") + open + QStringLiteral("Roots") + close},
      {K::mapExtend, QStringLiteral("ignored"), QStringLiteral("An AI extend of the map")},
      {K::research, {}, QStringLiteral("AI research")},
      {K::research, QStringLiteral("Soil"), QStringLiteral("AI research on ") + open + QStringLiteral("Soil") + close},
  };
  for (const auto& c : cases) {
    AiJob job;
    job.kind = c.kind;
    job.subject = c.subject;
    EXPECT_EQ(job.label(), c.label) << enumName(c.kind).toStdString();
  }
}
