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
#include "screenshots_main.h"
#include "view/ui/canvas/map_canvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace corvane {
namespace {

// Scrolls the dialog's scroll area `name` to its end, so that the divider over it shows.
std::function<void(QDialog*)> scrolledToEnd(const char* name) {
  // Keeps the pointer, not a copy of the text, so `name` must outlive the returned function; a
  // string literal does. The scroll area must exist in the dialog, as the lookup isn't checked.
  return [name](QDialog* dialog) {
    QScrollBar* bar = dialog->findChild<QScrollArea*>(QString::fromLatin1(name))->verticalScrollBar();
    bar->setValue(bar->maximum());
  };
}

// Opens an editor over a window of `size`, lets `prepare` work on the dialog it shows, grabs the
// dialog and closes it.
template <typename Open>
void shoot(const QString& folder, const QString& name, QSize size, bool dark, Open open,
           const std::function<void(QDialog*)>& prepare = {}) {
  // The palette belongs to the whole application, so it is set before the window and the dialog
  // are built and stays until the next picture sets its own.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  QWidget window;
  window.resize(size);
  window.show();
  // Held until the end of the function without being awaited. Declared after the window, it is
  // also destroyed before it.
  auto task = open(&window);
  // Gives the dialog several rounds of events to appear, lay itself out and paint before it is
  // looked up and grabbed.
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  QDialog* dialog = window.findChild<QDialog*>();
  // When no dialog came up, no picture is written and the run goes on with the next one.
  if (dialog) {
    if (prepare) {
      prepare(dialog);
      // Past the fades of what changed.
      QElapsedTimer clock;
      // Events keep being handled during these 300 ms, because a fade needs its timers and
      // repaints to move forward; a plain sleep would freeze it.
      clock.start();
      while (clock.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    dialog->grab().save(QDir(folder).filePath(name));
    // Rejecting ends the dialog, and the rounds of events below let the waiting task finish before
    // the window goes.
    dialog->reject();
  }
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  // Calling processEvents outside a running event loop leaves deleteLater requests pending, so
  // they are carried out here explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Uses less common values on purpose of the picture: a border colour with alpha and a text colour
// given by name instead of digits.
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

// Fills the link, tags, attributes, details and note together, with a long link and a long title,
// to show how the panel copes with crowded content.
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
  // Created without a parent; adding it to the window's layout below makes the window its owner.
  // The services left null aren't needed, since the pointer just rests on a node and nothing is
  // dropped.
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
  // Refers to both the canvas and the launcher. Declared last, it is destroyed first, before the
  // window takes the canvas with it.
  NodeDetailsPreview preview(*canvas, links);
  window.show();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  // Read after the window is shown and its events are handled, because the layout gives the canvas
  // its final size then and the node's place on screen may depend on it.
  const QPointF at = canvas->screenPointOf(canvas->nodeView("a")->rect().center());
  // The event is sent straight to the canvas, so the picture doesn't depend on where the real
  // pointer is.
  QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  QElapsedTimer clock;
  // Waits for the popup for at most 2 seconds. If it hasn't opened by then, the window is still
  // saved, just without it.
  clock.start();
  while (!preview.popup() && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // The popup exists now, but needs a few rounds of events to be laid out and painted.
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  window.grab().save(QDir(folder).filePath(name));
}

void shootAll(const QString& folder, bool dark) {
  // The suffix keeps the light and dark pictures of one editor apart in the same folder.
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
  // The last argument picks the form: true for the dialog above, false for the sheet here, taken
  // in a window narrower than 600.
  shoot(folder, "style_sheet" + suffix, QSize(520, 760), dark,
        [](QWidget* p) { return editNodeStyle(p, sampleStyle(), false); });
  shoot(folder, "icons" + suffix, wide, dark, [](QWidget* p) {
    return editNodeIcons(p, {"checkmark", "idea", "priority_2", "my_own"});
  });
  // Static, so the lambdas below can use it without capturing it, and it outlives each panel that
  // gets a reference to it.
  static DesktopUrlLauncher links;
  shoot(folder, "properties_empty" + suffix, wide, dark, [](QWidget* p) {
    MapNode bare;
    bare.text = QStringLiteral("Empty idea");
    return showNodeProperties(p, bare, {links, nullptr});
  });
  shoot(folder, "properties_full" + suffix, wide, dark, [](QWidget* p) {
    return showNodeProperties(p, richNode(), {links, nullptr}, true);
  });
  shoot(
      folder, "properties_long" + suffix, QSize(1000, 600), dark,
      [](QWidget* p) {
        MapNode node = richNode();
        QString lines;
        // Twenty paragraphs in the note and a sentence repeated twelve times in the details make
        // the panel long enough to scroll in a window 600 high. The scroll bar is then set to 60,
        // which it limits to its own range.
        for (int i = 1; i <= 20; ++i) lines += QStringLiteral("<p>Step %1 of the release checklist.</p>").arg(i);
        node.noteHtml = lines;
        node.detailHtml = QStringLiteral("<p>%1</p>").arg(
            QStringLiteral("The beta goes to the testers in March and the public release follows. ").repeated(12));
        return showNodeProperties(p, node, {links, nullptr});
      },
      [](QDialog* dialog) { dialog->findChild<QScrollArea*>()->verticalScrollBar()->setValue(60); });
  // The window is lower than for the unscrolled picture, which leaves less room for the content
  // and lets it scroll.
  shoot(
      folder, "style_dialog_scrolled" + suffix, QSize(1000, 480), dark,
      [](QWidget* p) { return editNodeStyle(p, sampleStyle(), true); }, scrolledToEnd("node_style_scroll"));
  shoot(
      folder, "icons_scrolled" + suffix, QSize(1000, 420), dark,
      [](QWidget* p) { return editNodeIcons(p, {"checkmark", "idea", "priority_2", "my_own"}); },
      [](QDialog* dialog) {
        // The star becomes the fifth icon next to the four given, so the picture shows the grid at
        // its limit. It is clicked before scrolling because a new choice can change the layout,
        // and with it the end of the scroll range.
        dialog->findChild<QAbstractButton*>("icon_cell_star")->click();
        scrolledToEnd("node_icons_grid")(dialog);
      });
  // Has its own function because shoot() looks for a QDialog, while the preview is a popup that
  // opens on hovering.
  shootPreview(folder, "details_preview" + suffix, dark);
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
