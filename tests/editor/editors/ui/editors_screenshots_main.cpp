// Writes screenshots of the node editors, light and dark, into the folder given as the first
// argument, for looking at by eye; not a test.
#include "app/ui/theme.h"
#include "canvas/canvas_fixture.h"
#include "editor/editors/ui/node_details_preview.h"
#include "editor/editors/ui/node_edit_dialogs.h"
#include "editor/editors/ui/node_icons_editor.h"
#include "editor/editors/ui/node_properties_panel.h"
#include "editor/editors/ui/node_style_editor.h"
#include "pinned_fonts.h"
#include "platform/url_launcher.h"
#include "view/ui/canvas/map_canvas.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QMouseEvent>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace corvane {
namespace {

// Opens an editor over a window of `size`, grabs the dialog it shows and closes it.
template <typename Open>
void shoot(const QString& folder, const QString& name, QSize size, bool dark, Open open) {
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  QWidget window;
  window.resize(size);
  window.show();
  auto task = open(&window);
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  QDialog* dialog = window.findChild<QDialog*>();
  if (dialog) {
    dialog->grab().save(QDir(folder).filePath(name));
    dialog->reject();
  }
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

NodeStyle sampleStyle() {
  NodeStyle style;
  style.shape = NodeShape::roundRect;
  style.backgroundColor = QStringLiteral("#FFF3E0");
  style.borderColor = QStringLiteral("#80FF0000");
  style.color = QStringLiteral("red");
  style.bold = true;
  style.fontSize = 16;
  return style;
}

MapNode richNode() {
  MapNode node;
  node.id = QStringLiteral("n");
  node.mapId = QStringLiteral("m");
  node.text = QStringLiteral("Quarterly roadmap for the mobile app and its release train");
  node.link = QStringLiteral("https://example.com/docs/roadmap/2027/quarterly-planning-and-review");
  node.tags = {"planning", "mobile", "q3", "needs review"};
  node.attributes = {{"owner", "Platform team"}, {"priority", "high"}, {"cvx.analysisRole", "module"}};
  node.detailHtml = QStringLiteral("<p>Covers the <b>beta</b> and the public launch.</p>");
  node.noteHtml = QStringLiteral(
      "<p>Ship the <b>beta</b> by <i>March</i>; the store review takes a week.</p>"
      "<p>Open questions are in the <u>planning doc</u>.</p>");
  return node;
}

// A canvas whose pointer rests on a node with long details, after the preview's delay.
void shootPreview(const QString& folder, const QString& name, bool dark) {
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  DesktopUrlLauncher links;
  QWidget window;
  window.resize(900, 600);
  auto* canvas = new MapCanvas(MapCanvasServices{nullptr, nullptr, &links, nullptr});
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(canvas);
  canvas->setBaseFont(test::pinnedFont());
  canvas->setAnimationsEnabled(false);
  canvas->setTheme(dark ? CanvasTheme::dark() : CanvasTheme::light());
  MapNode detailed = test::fixtureNode("a", QStringLiteral("r"), "Release plan");
  detailed.detailHtml = QStringLiteral(
      "<p>The <b>beta</b> goes to the testers in March; the public release follows once the store review "
      "is through, usually within a week.</p><p>Open risks: the <i>payment</i> provider's new terms and the "
      "translation of the onboarding screens.</p>");
  canvas->setDocument(test::documentOf({test::fixtureNode("r", std::nullopt, "Mobile app"), detailed,
                                        test::fixtureNode("b", QStringLiteral("r"), "Marketing")}),
                      0);
  NodeDetailsPreview preview(*canvas, links);
  window.show();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  const QPointF at = canvas->screenPointOf(canvas->nodeView("a")->rect().center());
  QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  QElapsedTimer clock;
  clock.start();
  while (!preview.popup() && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  window.grab().save(QDir(folder).filePath(name));
}

void shootAll(const QString& folder, bool dark) {
  const QString suffix = dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png");
  const QSize wide(1000, 760);
  shoot(folder, "text" + suffix, wide, dark, [](QWidget* p) { return editNodeText(p, "Quarterly roadmap"); });
  shoot(folder, "note" + suffix, wide, dark,
        [](QWidget* p) { return editNodeNote(p, "<p>Ship the <b>beta</b> by <i>March</i>.</p>"); });
  shoot(folder, "details_empty" + suffix, wide, dark, [](QWidget* p) { return editNodeDetails(p, ""); });
  shoot(folder, "link" + suffix, wide, dark, [](QWidget* p) { return editNodeLink(p, ""); });
  shoot(folder, "tags" + suffix, wide, dark, [](QWidget* p) { return editNodeTags(p, ""); });
  shoot(folder, "attributes" + suffix, wide, dark,
        [](QWidget* p) { return editNodeAttributes(p, "priority: high\nowner: team"); });
  shoot(folder, "style_dialog" + suffix, wide, dark, [](QWidget* p) { return editNodeStyle(p, sampleStyle(), true); });
  shoot(folder, "style_sheet" + suffix, QSize(520, 760), dark,
        [](QWidget* p) { return editNodeStyle(p, sampleStyle(), false); });
  shoot(folder, "icons" + suffix, wide, dark, [](QWidget* p) {
    return editNodeIcons(p, {"checkmark", "idea", "priority_2", "my_own"});
  });
  static DesktopUrlLauncher links;
  shoot(folder, "properties_empty" + suffix, wide, dark, [](QWidget* p) {
    MapNode bare;
    bare.text = QStringLiteral("Empty idea");
    return showNodeProperties(p, bare, {links, nullptr});
  });
  shoot(folder, "properties_full" + suffix, wide, dark, [](QWidget* p) {
    return showNodeProperties(p, richNode(), {links, nullptr}, true);
  });
  shootPreview(folder, "details_preview" + suffix, dark);
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(corvane::test::pinnedFont(10));
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  corvane::shootAll(folder, false);
  corvane::shootAll(folder, true);
  return 0;
}
