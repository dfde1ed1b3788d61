// Writes screenshots of the node context menu, the node action bar and its AI popup, light and dark, into the
// folder given as the first argument, for looking at by eye; not a test.
#include "app/ui/theme.h"
#include "editor/screen/ui/node_action_bar.h"
#include "editor/screen/ui/node_context_menu.h"
#include "fake_node_actions.h"
#include "node_menu_fixture.h"
#include "view/canvas/analysis_marks.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace corvane {
namespace {

// Several rounds, because showing, laying out and painting a widget can each post further events.
void settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

// Starts from the plan node and adds what changes the look of the menus: analysis attributes, a
// note, something to paste, and an extend-from-code offer that is busy and carries its reason.
NodeMenuInput markedInput(const test::NodeMenuSheet& sheet) {
  NodeMenuInput input = sheet.inputFor(sheet.plan);
  input.node.attributes = {{analysis_attribute::key, QStringLiteral("src/plan")},
                           {analysis_attribute::incomplete, QStringLiteral("budget")}};
  input.node.noteHtml = QStringLiteral("<p>Ask Ana</p>");
  input.canPaste = true;
  input.extendFromCode =
      ExtendFromCodeOffer::busy(QStringLiteral("Codebase analysis is using the model. Stop it to extend from code."));
  return input;
}

void shoot(const QString& folder, bool dark) {
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
  const test::NodeMenuSheet sheet;
  test::FakeNodeActions actions;
  // The fake actions get the same nodes as the inputs are made from.
  actions.sheetNodes = sheet.nodes();

  QWidget page;
  page.setAutoFillBackground(true);
  page.setBackgroundRole(QPalette::Window);
  page.resize(900, 240);
  page.show();
  settle();

  // The menu is opened with popup and not with run, so no task waits for a choice and no action
  // can start. It is deleted by hand below.
  auto* menu = new NodeContextMenu(markedInput(sheet), &page);
  menu->popup(QPoint(40, 40));
  settle();
  menu->grab().save(QDir(folder).filePath(QStringLiteral("node_context_menu_%1.png").arg(theme)));
  // The menu is taller than the offscreen screen: its end too.
  QScrollBar* scroll = menu->findChild<QScrollArea*>()->verticalScrollBar();
  // The maximum is known once the menu has been laid out, which the settle after the popup sees
  // to.
  scroll->setValue(scroll->maximum());
  settle();
  menu->grab().save(QDir(folder).filePath(QStringLiteral("node_context_menu_end_%1.png").arg(theme)));
  menu->close();
  delete menu;

  {
    // The bar lives in its own block so that it is gone from the page before the narrow one is
    // made; both would otherwise show in the last picture.
    NodeActionBar bar(markedInput(sheet), actions, &page);
    bar.show();
    settle();
    page.grab().save(QDir(folder).filePath(QStringLiteral("node_action_bar_%1.png").arg(theme)));
    bar.button(QStringLiteral("ai_actions"))->click();
    settle();
    // Asked for after settling, and skipped if no popup is open, in which case that picture is not
    // written.
    if (EntryPopup* popup = bar.openPopup()) {
      popup->grab().save(QDir(folder).filePath(QStringLiteral("node_action_bar_ai_popup_%1.png").arg(theme)));
      popup->close();
    }
    settle();
  }
  {
    // The page shrinks from 900 to 360 px before the bar is made, to show it short of room and on
    // the root node.
    page.resize(360, 160);
    NodeActionBar bar(sheet.inputFor(sheet.root), actions, &page);
    bar.show();
    settle();
    page.grab().save(QDir(folder).filePath(QStringLiteral("node_action_bar_narrow_root_%1.png").arg(theme)));
  }
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The style is set before any widget exists; the palette follows in each call of shoot.
  QApplication::setStyle(corvane::makeApplicationStyle());
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  corvane::shoot(folder, false);
  corvane::shoot(folder, true);
  return 0;
}
