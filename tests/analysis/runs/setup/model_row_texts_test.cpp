/*
 * Checks the wording of the model row in the set-up. analysisModelStatus turns settings, presence,
 * a window problem and a download state into a row, and the functions under test give that row's
 * actions their captions and keys and decide whether its status is a wait. Taking the rows from
 * the real status function means a change in its choice of actions shows up here too.
 */
#include "analysis/runs/setup/model_row_texts.h"

#include "support/loaded_ai_settings.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Presence = AnalysisModelPresence;

using test::loadedAiSettings;

// What the model row shows for each state the row can be in: its buttons (caption and key, in
// order) and whether its status text is a wait or a problem.
TEST(ModelRowTextsTest, EveryModelStateShowsItsButtonsAndTheToneOfItsStatus) {
  // Captions and keys are parallel lists in display order, so swapping two buttons fails the case.
  struct Case {
    const char* name;
    AnalysisModelRowState row;
    QStringList captions;
    QStringList keys;
    bool waiting;
  };
  // No base URL is given here, while the next settings point to another address in the network.
  // The difference decides what an unreachable runtime offers: setting it up for the first,
  // opening the settings for the second.
  const AiSettings local = loadedAiSettings("ollama", "qwen3.8:27b");
  const AiSettings remote = loadedAiSettings("lmstudio", "qwen/qwen3.8-27b", "http://192.168.1.5:1234/v1");
  // The last three arguments go from presence to window problem to download state. Empty presence
  // with a local provider means the check is still running. Presence is missing in both "not
  // installed" and "downloading"; the running download alone swaps the button for "Show downloads"
  // and turns the problem into a wait.
  const std::vector<Case> cases{
      {"settings loading", analysisModelStatus(AiSettings::defaults(), {}, {}, {}), {}, {}, true},
      {"hosted provider", analysisModelStatus(loadedAiSettings("anthropic", "claude"), {}, {}, {}), {"Open Settings"},
       {"ca_btn_open_ai_settings"}, false},
      {"not configured", analysisModelStatus(loadedAiSettings("custom", ""), {}, {}, {}), {"Open Settings"},
       {"ca_btn_open_ai_settings"}, false},
      {"checking", analysisModelStatus(local, {}, {}, {}), {}, {}, true},
      {"unreachable here", analysisModelStatus(local, Presence::unreachable, {}, {}), {"Set up Ollama", "Check again"},
       {"ca_btn_get_model", "ca_btn_check_model"}, false},
      {"unreachable there", analysisModelStatus(remote, Presence::unreachable, {}, {}), {"Check again", "Open Settings"},
       {"ca_btn_check_model", "ca_btn_open_ai_settings"}, false},
      {"not installed", analysisModelStatus(local, Presence::missing, {}, {}), {"Get the model (17.7 GB)"},
       {"ca_btn_get_model"}, false},
      {"downloading", analysisModelStatus(local, Presence::missing, {}, ModelDownloadStatus::running), {"Show downloads"},
       {"ca_btn_show_downloads"}, true},
      {"window too small", analysisModelStatus(local, Presence::present, QString("too small"), {}), {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList captions, keys;
    for (const AnalysisModelAction action : c.row.actions) {
      // The row's own label goes to each of its actions, and the caption function decides whether
      // to use it. "Set up Ollama" and "Get the model (17.7 GB)" are therefore two captions of one
      // button, with the same key.
      captions << modelActionCaption(action, c.row.actionLabel);
      keys << modelActionKey(action);
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(keys, c.keys);
    // The tone depends on the kind of problem alone, not on the buttons: "checking" has none and
    // waits, while "window too small" has none and does not.
    EXPECT_EQ(modelStatusIsWaiting(c.row.problem), c.waiting);
  }
  EXPECT_FALSE(modelStatusIsWaiting(std::nullopt)) << "a ready model has no status to tone";
}

TEST(ModelRowTextsTest, ButtonsWithoutALabelOfTheirOwnUseTheirUsualCaptions) {
  EXPECT_EQ(modelActionCaption(AnalysisModelAction::getModel, std::nullopt), "Get the model");
  // A label replaces the caption of the get-model button but not this one, so a label meant for
  // one button cannot end up on its neighbour.
  EXPECT_EQ(modelActionCaption(AnalysisModelAction::checkAgain, QString("ignored")), "Check again");
  EXPECT_EQ(modelRowCaption(), "Model");
  EXPECT_EQ(provisioningCardNote(),
            "When this is done you are back at the set-up, with the folder and choices as you left them.");
}

} // namespace
} // namespace corvane
