/*
 * Opens a map whose title, sheet names, node texts, link, tags and attributes hold markup, and
 * checks that the editor shows it as typed. One test walks through the editor screen, the
 * properties panel, the clipboard chip and the delete confirmation, scanning for leaks at each
 * stop. Each one is closed or cleared before the next, so a leak is reported under the right name.
 */
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>

#include "app/log/fire_and_forget.h"
#include "editor/editors/ui/node_properties_panel.h"
#include "editor/screen/node_actions.h"
#include "map_editor_screen_fixture.h"
#include "support/markup_leaks.h"

namespace corvane::test {
namespace {

const QString kBold = QStringLiteral("<b>x</b>");
const QString kImage = QStringLiteral("<img src=file:///etc/hostname>");
// Stored as these five characters; a label that took it for rich text would show a lone ampersand.
const QString kEntity = QStringLiteral("&amp;");
// Each piece as it must show; the image is looked for by its opening, which any shown form keeps.
const QStringList kPieces{kBold, QStringLiteral("<img src=file:"), kEntity};
const QString kTitle = kBold + u' ' + kImage + u' ' + kEntity;
const QString kLink = QStringLiteral("https://example.com/") + kBold + QStringLiteral("?a=1") + kEntity + kImage;

// A map whose every text the user or an import could have written is markup.
class StoredMarkupTest : public MapEditorScreenFixture {
 protected:
  void SetUp() override {
    MapDocument map;
    map.id = "mk";
    map.title = QStringLiteral("Map ") + kTitle;
    map.createdAt = at(1'700'000'000);
    map.modifiedAt = at(1'700'000'000);
    map.sheets = {{"s1", "mk", QStringLiteral("Sheet ") + kBold + kEntity, "r", 0},
                  {"s2", "mk", QStringLiteral("Sheet ") + kImage, "r2", 1}};
    MapNode root = node("r", std::nullopt, 0, 0, "mk", "s1");
    root.text = kTitle;
    MapNode child = node("c", "r", 200, 0, "mk", "s1");
    child.text = kTitle;
    child.link = kLink;
    child.tags = {kBold, kImage, kEntity};
    child.attributes = {{kBold, kImage + u' ' + kEntity}, {kEntity, kBold}};
    map.nodes = {root, child, node("r2", std::nullopt, 0, 0, "mk", "s2")};
    store.insertMapDocument(map);
    open("mk");
  }
  // Starts the action without awaiting it, because a dialog it opens is closed by the test later
  // on.
  void dispatch(const QString& key, const QString& nodeId) {
    fireAndForget(dispatchNodeAction(page().nodeActions(), key, nodeId));
    settle();
  }
  // How many labels now show `text` among their own.
  static int labelsShowing(const QString& text) {
    int shown = 0;
    // Goes through all widgets of the application, so labels in separate windows are counted too.
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* label = qobject_cast<QLabel*>(widget); label && label->isVisible() && label->text().contains(text)) ++shown;
    return shown;
  }
  template <typename T>
  T* shown(const QString& name) {
    for (auto* widget : screen->findChildren<T*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
};

TEST_F(StoredMarkupTest, EveryLabelAndTooltipShowsTheStoredTextAsWritten) {
  EXPECT_EQ(find<QLabel>("map_editor_title")->text(), QStringLiteral("Map ") + kTitle);
  EXPECT_EQ(markupLeaks(kPieces), QStringList()) << "editor screen";

  dispatch("properties", "c");
  auto* panel = shown<NodePropertiesPanel>("node_properties_panel");
  ASSERT_NE(panel, nullptr);
  auto* link = panel->findChild<QToolButton*>("node_properties_link");
  ASSERT_NE(link, nullptr);
  // Qt renders a tool tip that looks like rich text as such, so the link has to be set in escaped
  // form. The next check turns it back into what the user reads.
  EXPECT_EQ(link->toolTip(), Qt::convertFromPlainText(kLink));
  EXPECT_EQ(shownToolTip(link->toolTip()), kLink);
  EXPECT_TRUE(link->shortcut().isEmpty()) << "the link's \"&\" reads as a shortcut mark";
  // The title bar, the three tags and both attribute rows each show the pieces they hold.
  EXPECT_GE(labelsShowing(kBold), 5);
  EXPECT_GE(labelsShowing(kEntity), 5);
  EXPECT_EQ(markupLeaks(kPieces), QStringList()) << "properties panel";
  panel->reject();
  settle();

  for (const char* mode : {"copy", "cut"}) {
    SCOPED_TRACE(mode);
    dispatch(QLatin1String(mode), "c");
    auto* chip = find<QLabel>("clipboard_chip_text");
    ASSERT_NE(chip, nullptr);
    ASSERT_TRUE(chip->isVisible());
    EXPECT_TRUE(chip->text().contains(u'"' + kTitle + u'"')) << chip->text().toStdString();
    EXPECT_EQ(markupLeaks(kPieces), QStringList()) << "clipboard chip";
    // Empties the clipboard, so the cut pass cannot succeed on the chip left by the copy pass.
    clipboard.clearHeldValue();
    settle();
  }

  dispatch("delete", "c");
  auto* confirmation = shown<QDialog>("delete_node_dialog");
  ASSERT_NE(confirmation, nullptr);
  EXPECT_EQ(confirmation->findChild<QLabel*>("delete_node_text")->text(),
            QStringLiteral("Delete \"") + kTitle + QStringLiteral("\" and all children?"));
  EXPECT_EQ(markupLeaks(kPieces), QStringList()) << "delete confirmation";
  confirmation->reject();
  settle();
  // The row is still there after both the cut and the rejected delete.
  EXPECT_EQ(count("nodes", "id = 'c'"), 1);
}

} // namespace
} // namespace corvane::test
