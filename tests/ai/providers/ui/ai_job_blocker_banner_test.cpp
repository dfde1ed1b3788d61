/*
 * Builds the banner from the notices for a busy model and a busy chat, and checks that a stop
 * button appears only when the job holding the model carries a stop action.
 */
#include "ai/providers/ui/ai_job_blocker_banner.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvane;

TEST(AiJobBlockerBanner, StopButtonOnlyForAStoppableHolder) {
  AiJob chat;
  chat.kind = AiActivityKind::chat;
  // The notice is dereferenced unchecked, so these two job kinds must yield one. No stopAction is
  // set on this job, hence no button below.
  AiJobBlockerBanner waiting(*modelBusyNotice(chat, AiActivityKind::analysis, QStringLiteral("analyse a project")));
  EXPECT_EQ(waiting.objectName(), QStringLiteral("ai-busy-notice"));
  EXPECT_EQ(waiting.findChild<QLabel*>(QStringLiteral("ai-busy-text"))->text(),
            QStringLiteral("A chat reply is using the model. Wait for it to finish to analyse a project."));
  EXPECT_FALSE(waiting.findChild<QPushButton*>(QStringLiteral("ai-busy-stop-analysis")));

  int stops = 0;
  AiJob analysis;
  analysis.kind = AiActivityKind::analysis;
  analysis.subject = QStringLiteral("garden");
  analysis.stopAction = [&] { ++stops; };
  AiJobBlockerBanner stoppable(*chatBusyNotice(analysis));
  auto* stop = stoppable.findChild<QPushButton*>(QStringLiteral("ai-busy-stop-analysis"));
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->text(), QStringLiteral("Stop analysis"));
  // The click must reach the job's own stopAction, exactly once.
  stop->click();
  EXPECT_EQ(stops, 1);
}
