// Writes screenshots of the revert preview, light and dark, into the folder given as the first
// argument, for looking at by eye; not a test.
#include "analysis/runs/revert/ui/revert_preview_dialog.h"
#include "revert_previews.h"
#include "app/ui/theme.h"
#include "screenshots_main.h"

namespace corvane {
namespace {

void shootAll(const QString& folder, bool dark) {
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
  const QList<std::tuple<QString, RevertPlan, std::optional<AnalysisLens>>> shots{
      {QStringLiteral("revert-removes-only"), test::revertPreview(12, 0, 0), AnalysisLens::architecture},
      {QStringLiteral("revert-removes-and-keeps"), test::revertPreview(1'885, 2, 1), AnalysisLens::datamodel},
      {QStringLiteral("revert-nothing-to-remove"), test::revertPreview(0, 3, 0), std::nullopt},
  };
  for (const auto& [name, plan, lens] : shots) {
    QWidget window;
    window.resize(720, 480);
    window.show();
    RevertPreviewDialog dialog(plan, lens, &window);
    dialog.show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    dialog.grab().save(QDir(folder).filePath(name + suffix));
  }
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
