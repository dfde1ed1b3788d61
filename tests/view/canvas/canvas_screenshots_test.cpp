/*
 * Renders one map through a real canvas and saves six PNGs, light and dark at three scales each.
 * No pixels are compared: the test fails only when the folder or an image can't be written or a
 * grab paints no node.
 */
#include "canvas_fixture.h"
#include "../pinned_fonts.h"
#include "view/ui/canvas/map_canvas.h"

#include <QDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Writes the rich fixture at three zoom levels in both themes into the build tree, for a look.
TEST(CanvasScreenshots, RichMapAtThreeZoomLevelsLightAndDark) {
  const QString dir = QStringLiteral(CORVANE_VIEW_SCREENSHOT_DIR "/canvas");
  ASSERT_TRUE(QDir().mkpath(dir));
  const MapDocument map = test::richFixtureMap();
  for (const auto& [themeName, theme] :
       {std::pair{"light", CanvasTheme::light()}, std::pair{"dark", CanvasTheme::dark()}}) {
    MapCanvas canvas({});
    canvas.setBaseFont(test::pinnedFont());
    canvas.setAnimationsEnabled(false);
    canvas.setTheme(theme);
    canvas.resize(1400, 900);
    canvas.setDocument(map, 0);
    canvas.setAiContributionNodeIds({QStringLiteral("tags")});
    canvas.setAiChangedNodeIds({QStringLiteral("long")});
    canvas.setFindResults({QStringLiteral("shape3"), QStringLiteral("shape5")}, QStringLiteral("shape5"));
    canvas.setSelectedNodeId(QStringLiteral("icons"));
    canvas.show();
    canvas.fitToScreen();
    const double fit = canvas.scale();
    for (const auto& [zoomName, scale] : {std::pair{"fit", fit}, std::pair{"50", 0.5}, std::pair{"200", 2.0}}) {
      // The factor is relative to the current scale, so zooms don't compound: with a fit of 0.8,
      // the 50 pass applies 0.625 and the 200 pass then 4, about the middle of the view.
      canvas.setViewTransform(zoomTransformAbout(canvas.viewTransform(), {700, 450}, scale / canvas.scale()));
      // Past the fit scale parts of the map can fall outside the view, so a known node is centred.
      if (scale > fit) canvas.centreOn(QStringLiteral("icons"));
      const QImage image = canvas.grab().toImage();
      const QString path =
          QStringLiteral("%1/canvas-%2-%3.png").arg(dir, QLatin1String(themeName), QLatin1String(zoomName));
      EXPECT_TRUE(image.save(path)) << path.toStdString();
      EXPECT_GT(canvas.lastPaintedNodeCount(), 0);
    }
  }
}

} // namespace
} // namespace corvane
