/*
 * Tests arxiv_get_papers through the dispatcher and compares its exact JSON text, so the order of
 * fields and the spacing count too. The cases cover the cap on ids, the cuts of long fields, the
 * host policy and the read limit. The first tool call prepares the fixture unless a test did it
 * before with settings of its own.
 */
#include "article_tools_fixture.h"

namespace corvane::test {
namespace {

// In the raw string \n is a backslash and an n, the JSON escape of a line break. The double space
// and the break show that the abstract is passed on as it is stored.
const QString kSurfaceFull = QStringLiteral(
    R"({"id":"2409.12345","title":"Surface codes","date":"2024-09-18","categories":["quant-ph","cs.IT"],)"
    R"("topic":"Quantum error correction","url":"https://arxiv.org/abs/2409.12345","authors":"A. Author","abstract":"Codes  on\n a torus."})");

class GetPapersToolTest : public ArticleToolsFixture {
 protected:
  // Added before the dataset is served, which happens in prepare(). One paper has fields of
  // exactly 200 and 1200 code points, the other one point more in each.
  GetPapersToolTest() {
    builder.add({"2401.00200", "Authors at the cut", {"cs.LG"}, "2024-01-02", pointsOf(200), pointsOf(1200), std::nullopt, nullptr});
    builder.add({"2401.00201", "Authors past the cut", {"cs.LG"}, "", pointsOf(201), pointsOf(1201), std::nullopt, nullptr});
  }
};

TEST_F(GetPapersToolTest, ListsTheFirstFiveIdsFullWithRepeatsAndTheOnesNotFound) {
  // Seven ids go in and five are looked at. The unknown id uses up one of the five places, and the
  // last two are dropped without appearing in not_found.
  const ToolResult result = call(QStringLiteral("arxiv_get_papers"),
                                 {{"ids", {"2409.12345", "9999.99999", "2409.12345", "hep-th/9901001", "2409.00001", "2401.00200", "2401.00201"}}});
  ASSERT_TRUE(std::holds_alternative<ToolSuccess>(result));
  const QString oldStrings = QStringLiteral(
      R"({"id":"hep-th/9901001","title":"Old strings","date":"1999-01-02","categories":["hep-th"],"topic":null,)"
      R"("url":"https://arxiv.org/abs/hep-th/9901001","authors":"B. Author","abstract":"Strings."})");
  const QString secondSurface = QStringLiteral(
      R"({"id":"2409.00001","title":"Second surface","date":"2024-09-01","categories":["quant-ph"],)"
      R"("topic":"Quantum error correction","url":"https://arxiv.org/abs/2409.00001","authors":"C. Author","abstract":"More codes."})");
  EXPECT_EQ(toolResultText(result), QStringLiteral(R"({"papers":[)") + kSurfaceFull + u',' + kSurfaceFull + u',' + oldStrings + u',' +
                                        secondSurface + QStringLiteral(R"(],"not_found":["9999.99999"]})"));
  // The repeated id is listed twice in the payload but touched once, and the unknown id isn't
  // touched at all.
  EXPECT_EQ(std::get<ToolSuccess>(result).touched, (QStringList{"2409.12345", "hep-th/9901001", "2409.00001"}));
  EXPECT_TRUE(topicHits.isEmpty());
}

// Each of these characters takes two UTF-16 units, so 200 of them have a QString length of 400. A
// cut by length would shorten the first paper, which has to come through whole.
TEST_F(GetPapersToolTest, CutsAuthorsAndAbstractByCodePoints) {
  const ToolResult result = call(QStringLiteral("arxiv_get_papers"), {{"ids", {"2401.00200", "2401.00201"}}});
  ASSERT_TRUE(std::holds_alternative<ToolSuccess>(result));
  // The mark comes on top of the limit: 201 points become 200 and the ellipsis.
  const QString ellipsis(QChar(0x2026));
  EXPECT_EQ(toolResultText(result),
            QStringLiteral(R"({"papers":[{"id":"2401.00200","title":"Authors at the cut","date":"2024-01-02","categories":["cs.LG"],)"
                           R"("topic":null,"url":"https://arxiv.org/abs/2401.00200","authors":")") +
                pointsOf(200) + QStringLiteral(R"(","abstract":")") + pointsOf(1200) +
                QStringLiteral(R"("},{"id":"2401.00201","title":"Authors past the cut","date":"","categories":["cs.LG"],)"
                               R"("topic":null,"url":"https://arxiv.org/abs/2401.00201","authors":")") +
                pointsOf(200) + ellipsis + QStringLiteral(R"(","abstract":")") + pointsOf(1200) + ellipsis +
                QStringLiteral(R"("}],"not_found":[]})"));
}

TEST_F(GetPapersToolTest, APolicyWithoutTheHostIsRefusedWithNothingSent) {
  // Prepares the set whose policy names another host. It has to be done here, because call() would
  // otherwise prepare the usual one.
  prepare(60, false);
  const ToolResult result = call(QStringLiteral("arxiv_get_papers"), {{"ids", {"2409.12345"}}});
  ASSERT_TRUE(std::holds_alternative<ToolError>(result));
  EXPECT_EQ(std::get<ToolError>(result).message, QStringLiteral("The tool arxiv_get_papers is not allowed to do that."));
  // The count in before was taken after the preparation, so the downloads made there don't matter.
  EXPECT_EQ(server.requestedPaths().size(), before);
}

TEST_F(GetPapersToolTest, TheReadLimitMetMidRunGivesTheBudgetErrorAndNoPayload) {
  // Three papers against a limit of 2. The call fails as a whole, and the two papers that would
  // have fitted aren't returned.
  prepare(2);
  const ToolResult result = call(QStringLiteral("arxiv_get_papers"), {{"ids", {"2409.12345", "2409.00001", "hep-th/9901001"}}});
  ASSERT_TRUE(std::holds_alternative<ToolError>(result));
  EXPECT_EQ(std::get<ToolError>(result).message, QStringLiteral("This run has used up what it may read from this source."));
}

} // namespace
} // namespace corvane::test
