/*
 * Builds each piece of the analysis set-up on its own and checks the object names by which it and
 * its parts are looked up. A table pairs a function that makes the piece with its list of keys,
 * and one loop runs the same checks on every row. A key that is renamed on one side only fails
 * here, under the name of the piece it belongs to.
 */
#include "analysis/runs/setup/ui/analysis_model_row.h"
#include "analysis/runs/setup/ui/depth_chooser.h"
#include "analysis/runs/setup/ui/existing_analyses_notice.h"
#include "analysis/runs/setup/ui/folder_scan_summary.h"
#include "analysis/runs/setup/ui/lens_chooser.h"
#include "analysis/runs/setup/ui/map_language_field.h"
#include "analysis/runs/setup/ui/model_provisioning_card.h"
#include "analysis/runs/setup/ui/project_folder_field.h"
#include "analysis/runs/setup/ui/run_estimate_line.h"
#include "analysis/runs/setup/ui/subproject_chooser.h"
#include "runtimes/setup/runtime_provisioner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane {
namespace {

// Every piece answers to the keys the dialog and its tests find it by: its own and those of its parts.
TEST(SetupPieceKeys, EveryPieceAndItsPartsCarryTheirKeys) {
  // The set-up card is given this object by reference, so it is declared before the table and
  // outlives each card made in the loop.
  runtimes::RuntimeProvisioner provisioner({.providerId = QStringLiteral("ollama")});
  const struct {
    const char* piece;
    // A function rather than a finished widget: each piece is made only when its turn comes and is
    // gone before the next one is built.
    std::function<QWidget*()> make;
    QStringList keys;  // the first is the piece's own, when it has one
  } cases[] = {
      {"folder field", [] { return new ProjectFolderField({}); },
       {"", "ca_field_folder_path", "ca_btn_pick_folder", "ca_folder_problem"}},
      {"scan summary", [] { return new FolderScanSummary; },
       {"ca_repo_summary", "ca_repo_reading", "ca_repo_refused", "ca_repo_headline", "ca_repo_totals", "ca_repo_truncated",
        "ca_skipped_expander", "ca_skipped_list"}},
      {"sub-projects", [] { return new SubprojectChooser({}); },
       {"ca_subproject_list", "ca_subproject_whole", "ca_subproject_not_listed"}},
      {"earlier analyses", [] { return new ExistingAnalysesNotice({}); },
       {"ca_existing_map_notice", "ca_existing_map_detail", "ca_existing_lens_taken", "ca_existing_separate", "ca_existing_open",
        "ca_existing_add_lens", "ca_existing_reanalyse"}},
      {"lenses", [] { return new LensChooser(AnalysisLens::architecture, {}); },
       {"ca_lens_list", "ca_lens_architecture", "ca_lens_features", "ca_lens_datamodel", "ca_lens_techstack"}},
      {"depth", [] { return new DepthChooser({}); },
       {"", "ca_depth", "ca_depth_overview", "ca_depth_standard", "ca_depth_deep", "ca_depth_meaning", "ca_depth_note"}},
      {"map language", [] { return new MapLanguageField({}); }, {"", "ca_language_dropdown"}},
      {"model row", [] { return new AnalysisModelRow({}); },
       {"ca_model_row", "ca_model", "ca_model_note", "ca_model_status", "ca_btn_get_model", "ca_btn_open_ai_settings",
        "ca_btn_check_model", "ca_btn_show_downloads"}},
      {"set-up card",
       [&provisioner] { return new ModelProvisioningCard(provisioner, QStringLiteral("qwen3.8:27b"), QStringLiteral("http://127.0.0.1:11434"), {}); },
       {"ca_provision_body"}},
      {"estimate", [] { return new RunEstimateLine; }, {"ca_budget_summary"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.piece);
    // The piece has no parent that would delete it, so the unique_ptr does, and its children go
    // with it.
    const std::unique_ptr<QWidget> piece(c.make());
    // The pieces are checked as constructed, without values and without being shown. Parts that
    // matter only in some states, such as the folder problem line, must therefore exist from the
    // start and be hidden, not created later.
    EXPECT_EQ(piece->objectName(), c.keys.front());
    // mid(1) leaves out the piece's own key, because findChildren searches below the piece and
    // does not return the piece itself. The sub-project list has three keys and so two parts to
    // find; the estimate has one key, and the loop does not run. A size of 0 means a missing part,
    // and 2 a duplicate name, which findChild would hide by returning just one of them.
    for (const QString& key : c.keys.mid(1)) EXPECT_EQ(piece->findChildren<QWidget*>(key).size(), 1) << key.toStdString();
  }
}

} // namespace
} // namespace corvane
