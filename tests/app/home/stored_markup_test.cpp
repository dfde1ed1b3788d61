/*
 * Stores a map title full of HTML and checks that each place showing it prints the characters
 * instead of rendering them. The same title travels through the library list, the clipboard chip,
 * the rename dialog, the delete confirmation and the final message. After each step markupLeaks
 * searches for the title's pieces and must return an empty list, and the stream text names the
 * step that failed.
 */
#include "home_screen_fixture.h"

#include "app/frame/app_dialog.h"
#include "app/home/ui/home_dialogs.h"
#include "editor/actions/ui/clipboard_chip.h"
#include "support/markup_leaks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvane::test {
namespace {

const QString kBold = QStringLiteral("<b>x</b>");
const QString kEntity = QStringLiteral("&amp;");
// The three parts fail differently when rendered: the bold tags vanish, the image tag is replaced,
// and the entity shrinks from five characters to a single ampersand.
const QString kTitle = kBold + QStringLiteral(" <img src=file:///etc/hostname> ") + kEntity;
// The image is looked for by its opening, which any shown form keeps.
const QStringList kPieces{kBold, QStringLiteral("<img src=file:"), kEntity};

class StoredMarkupHomeTest : public HomeScreenFixture {
 protected:
  // Returns the first visible match and passes over hidden ones. Null means nothing of that type
  // is showing, so callers assert on the result before using it.
  template <typename T>
  T* shown(const QString& name = {}) {
    for (auto* widget : screen->findChildren<T*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
};

TEST_F(StoredMarkupHomeTest, MapTitlesAndTheClipboardTitleShowAsWritten) {
  addMap("m1", kTitle, 100);
  showScreen();
  EXPECT_EQ(listedTitles(), QStringList({kTitle}));
  EXPECT_EQ(markupLeaks(kPieces), QStringList()) << "library";

  for (ClipboardMode mode : {ClipboardMode::copy, ClipboardMode::cut}) {
    clipboard.hold({mode, "m1", "s1", "n1", kTitle});
    settle();
    auto* chip = find<ClipboardChip>("clipboard_chip");
    ASSERT_TRUE(chip->isVisible());
    EXPECT_TRUE(chip->findChild<QLabel*>("clipboard_chip_text")->text().contains(u'"' + kTitle + u'"'));
    EXPECT_EQ(markupLeaks(kPieces), QStringList()) << (mode == ClipboardMode::copy ? "copy" : "cut");
  }
  clipboard.clearHeldValue();

  chooseOption("m1", "map_rename_");
  auto* rename = shown<MapNameDialog>();
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->field()->text(), kTitle);
  EXPECT_EQ(markupLeaks(kPieces), QStringList()) << "rename";
  rename->reject();
  settle();

  chooseOption("m1", "map_delete_");
  auto* confirmation = shown<AppDialog>("delete_map_dialog");
  ASSERT_NE(confirmation, nullptr);
  // The whole string is compared, so the title must sit between the quotes unescaped and uncut.
  EXPECT_EQ(confirmation->findChild<QLabel*>("dialog_title")->text(),
            QString::fromUtf8("Delete “") + kTitle + QString::fromUtf8("”?"));
  EXPECT_EQ(markupLeaks(kPieces), QStringList()) << "delete confirmation";
  confirmation->findChild<QPushButton*>("delete_map_confirm")->click();
  settle();
  EXPECT_EQ(message(), QString::fromUtf8("“") + kTitle + QString::fromUtf8("” deleted"));
  EXPECT_EQ(markupLeaks(kPieces), QStringList()) << "deleted message";
}

} // namespace
} // namespace corvane::test
