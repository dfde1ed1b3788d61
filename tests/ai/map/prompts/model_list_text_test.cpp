/*
 * Pins down how a list of model names is shortened for display and how the message about an
 * unlisted model embeds that list.
 */
#include "ai/map/prompts/model_list_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Numbering starts at one, so models(7) ends with m7, the first name to give way to dots.
QStringList models(int count) {
  QStringList list;
  for (int i = 1; i <= count; ++i) list.append(QStringLiteral("m%1").arg(i));
  return list;
}

TEST(ModelListText, NamesAtMostSixModels) {
  EXPECT_EQ(formatModelList({}), QStringLiteral("(none)"));
  EXPECT_EQ(formatModelList(models(6)), QStringLiteral("m1, m2, m3, m4, m5, m6"));
  EXPECT_EQ(formatModelList(models(7)), QStringLiteral("m1, m2, m3, m4, m5, m6, ..."));
}

TEST(ModelListText, NotListedSentenceQuotesTheModel) {
  EXPECT_EQ(modelNotListedMessage(QStringLiteral("llama3"), models(2)),
            QStringLiteral("Model \"llama3\" not found on provider. Available models: m1, m2. Update Settings -> Model and try again."));
}

} // namespace
} // namespace corvane
