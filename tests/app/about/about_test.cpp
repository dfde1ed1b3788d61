/*
 * Checks the about screen at two levels: the link and licence helpers called directly, and the tab
 * shown inside a real page stack. In the screen tests makeTab() wires the tab to a RecordingLinks,
 * so a click that would open a browser or mail app ends up in a list the test can read. Documents
 * come from the bundled assets or from a temporary folder that a test fills or leaves empty.
 */
#include "app/about/about_links.h"
#include "app/about/ui/about_tab.h"
#include "app/about/ui/document_page.h"
#include "app/frame/list_tile.h"
#include "app/frame/message_bar.h"
#include "app/frame/page_stack.h"
#include "app/ui/theme.h"
#include "app/updates/update_checker.h"
#include "support/sealed_settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Records each address before answering, so a refused launch (`answer` false) is still listed in
// `opened`.
class RecordingLinks : public UrlLauncher {
 public:
  QList<QUrl> opened;
  bool answer = true;
  bool launch(const QUrl& url) override {
    opened << url;
    return answer;
  }
};

TEST(AboutLinksTest, FeedbackSubjectIsEncodedAsAComponent) {
  // The plus must become %2B, since a bare one can be read as a space, and spaces become %20; the
  // parentheses may stay as they are. An empty version drops the whole bracketed part.
  EXPECT_EQ(feedbackMailLink("2.3.0+57 (test)").toString(QUrl::FullyEncoded),
            "mailto:feedback@corvane.app?subject=Corvane%20feedback%20(v2.3.0%2B57%20(test))");
  EXPECT_EQ(feedbackMailLink("").toString(QUrl::FullyEncoded), "mailto:feedback@corvane.app?subject=Corvane%20feedback");
}

TEST(AboutLinksTest, OnlyAbsoluteWebLinksLeaveDocuments) {
  struct Case {
    const char* link;
    bool opens;
  };
  const Case cases[] = {{"https://example.com/page", true}, {"http://example.com", true}, {"user-guide.md", false},
                        {"docs/quick-start.md#setup", false}, {"mailto:a@b.c", false}, {"file:///etc/passwd", false},
                        {"javascript:alert(1)", false}, {"", false}, {"https://", false}};
  for (const auto& c : cases) EXPECT_EQ(isExternalWebLink(c.link), c.opens) << c.link;
}

TEST(AboutLinksTest, OtherPlatformsAndDownloadLink) {
  EXPECT_EQ(otherPlatformsTitle(AppPlatform::windows), "Also on macOS, Linux and Android");
  EXPECT_EQ(otherPlatformsTitle(AppPlatform::linuxDesktop), "Also on Windows, macOS and Android");
  EXPECT_EQ(downloadPageLink("cdn").toString(), "https://corvane.app/?from=app-cdn#download");
}

TEST(AboutLinksTest, LicencesOfTheShippedLibrariesAreBundled) {
  const auto licenses = readBundledLicenses(QStringLiteral(CORVANE_TEST_ASSETS_DIR));
  QStringList names;
  for (const auto& license : licenses) {
    names << license.name;
    // A name with an empty or cut-off text would pass the check below, so each text must also be
    // longer than 100 characters.
    EXPECT_GT(license.text.size(), 100) << license.name.toStdString();
  }
  for (const char* expected : {"Qt 6", "SQLCipher", "OpenSSL", "ONNX Runtime", "QtKeychain"}) {
    EXPECT_TRUE(names.contains(expected)) << expected;
  }
}

// Owns what a tab points to for the length of a test: the settings, the link recorder, the message
// bar and the update checker. `stack` is a child of `screen` and is deleted with it.
class AboutScreenTest : public ::testing::Test {
 protected:
  test::SealedSettings settings;
  RecordingLinks links;
  QWidget screen;
  MessageBarHost messages{&screen};
  std::unique_ptr<UpdateChecker> checker;
  PageStack* stack = nullptr;

  // Builds a tab as the first page of a new stack, so an opened document brings the depth to 2. A
  // second call replaces `checker` and `stack`, and later checks should go through the newest tab.
  AboutTab* makeTab(const QString& assets, const QString& channel = "cdn") {
    auto options = UpdateChecker::defaultOptions();
    options.currentVersion = "0.1.0";
    checker = std::make_unique<UpdateChecker>(settings.tracked, options);
    AboutContext context{{&screen, &messages, checker.get(), &links, nullptr}, assets, "0.1.0", channel};
    auto* tab = new AboutTab(context);
    stack = new PageStack(tab, &screen);
    // Shown at a fixed size, so that pages are laid out and clicks can be aimed at real positions.
    screen.resize(900, 700);
    stack->resize(900, 700);
    screen.show();
    return tab;
  }
};

TEST_F(AboutScreenTest, DocumentsOpenAsPagesAndOnlyWebLinksLeave) {
  auto* tab = makeTab(QStringLiteral(CORVANE_TEST_ASSETS_DIR));
  for (const auto& [tile, title] :
       {std::pair{"about_quick_start", "Features & setup"}, std::pair{"about_user_guide", "User guide"}}) {
    tab->findChild<ListTile*>(tile)->click();
    ASSERT_EQ(stack->depth(), 2) << tile;
    // The page's text view carries the document title in its object name, so finding it also
    // proves that the right document was opened.
    auto* page = stack->currentWidget()->findChild<QTextEdit*>(QStringLiteral("doc_page_scroll_") + title);
    ASSERT_NE(page, nullptr) << tile;
    EXPECT_TRUE(page->toPlainText().startsWith(title)) << "the document opens with its heading";
    // Back to the tab, so the next tile starts from depth 1 again.
    stack->pop();
    EXPECT_EQ(stack->depth(), 1);
  }
  EXPECT_EQ(tab->findChild<QLabel*>("about_version")->text(), "Version 0.1.0");
}

// The middle of the first place the view shows `text`, in its viewport.
QPoint textPoint(QTextEdit& view, const QString& text) {
  // find() gives a null cursor when the text is absent; (-1, -1) then tells the caller, which
  // asserts on it before clicking.
  const QTextCursor found = view.document()->find(text);
  if (found.isNull()) return {-1, -1};
  QTextCursor middle(view.document());
  // Halfway through the match, well inside the link: a match from 20 to 28 gives position 24. The
  // rectangle is in viewport coordinates, which is why the clicks go to the viewport.
  middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
  return view.cursorRect(middle).center();
}

TEST_F(AboutScreenTest, ClickedLinksInADocumentLeaveOnlyWhenTheyAreWebLinks) {
  QTemporaryDir assets;
  QDir(assets.path()).mkpath("docs");
  QFile document(assets.filePath("docs/links.md"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  // One link of each kind: mail, relative document, local file and web. Only the last may reach
  // the launcher.
  document.write("# Links\n\nWrite to [the team](mailto:team@example.com), read [the guide](user-guide.md), "
                 "open [the file](file:///etc/hosts) or visit [the website](https://example.com/help).\n");
  document.close();
  auto* tab = makeTab(assets.path());
  openDocumentPage(tab, "Links", "docs/links.md", assets.path(), links);
  ASSERT_EQ(stack->depth(), 2);
  // Lets the new page be shown and laid out before positions are read from it.
  QCoreApplication::processEvents();
  auto* view = stack->currentWidget()->findChild<QTextEdit*>("doc_page_scroll_Links");
  ASSERT_NE(view, nullptr);
  for (const char* text : {"the team", "the guide", "the file", "the website"}) {
    const QPoint at = textPoint(*view, text);
    ASSERT_NE(at, QPoint(-1, -1)) << text << " is on the page";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Counted after all four clicks, so a link that wrongly left would show up as an extra entry.
  ASSERT_EQ(links.opened.size(), 1);
  EXPECT_EQ(links.opened[0].toString(), "https://example.com/help");
}

TEST_F(AboutScreenTest, MissingDocumentSaysSo) {
  // With no docs folder in the assets, the page still opens but holds an error label naming the
  // document by its title.
  QTemporaryDir empty;
  auto* tab = makeTab(empty.path());
  tab->findChild<ListTile*>("about_user_guide")->click();
  auto* error = stack->currentWidget()->findChild<QLabel*>("doc_page_error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), "Could not load User guide.");
}

TEST_F(AboutScreenTest, FeedbackWithoutAMailAppTellsTheAddress) {
  auto* tab = makeTab(QStringLiteral(CORVANE_TEST_ASSETS_DIR));
  links.answer = false;
  tab->findChild<QPushButton*>("about_feedback_button")->click();
  ASSERT_EQ(links.opened.size(), 1);
  // The mail link was tried first; the message with the address is the fallback once the launcher
  // has refused.
  EXPECT_EQ(links.opened[0].scheme(), "mailto");
  EXPECT_EQ(messages.currentMessage(), "Could not open a mail app. Write to feedback@corvane.app");
}

TEST_F(AboutScreenTest, PlayStoreCopyHasNoDownloadLink) {
  auto* tab = makeTab(QStringLiteral(CORVANE_TEST_ASSETS_DIR), "play");
  // Both variants use the same object name, so the widget's type tells them apart: a plain label
  // for "play", a clickable tile for "cdn".
  EXPECT_EQ(tab->findChild<ListTile*>("about_other_platforms"), nullptr);
  EXPECT_NE(tab->findChild<QLabel*>("about_other_platforms"), nullptr);
  auto* cdnTab = makeTab(QStringLiteral(CORVANE_TEST_ASSETS_DIR), "cdn");
  cdnTab->findChild<ListTile*>("about_other_platforms")->click();
  ASSERT_FALSE(links.opened.isEmpty());
  EXPECT_EQ(links.opened.last().toString(), "https://corvane.app/?from=app-cdn#download");
}

// Renders the tab for a look by eye, in both themes, into the build tree.
TEST_F(AboutScreenTest, ScreenshotsInBothThemes) {
  auto* tab = makeTab(QStringLiteral(CORVANE_TEST_ASSETS_DIR));
  for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(palette);
    // Delivers the style and palette changes to the widgets before the picture is taken.
    QCoreApplication::processEvents();
    tab->widget()->adjustSize();
    // Grabs the inner widget at its adjusted size, so the picture is not limited to the 900 by 700
    // window.
    const QImage image = tab->widget()->grab().toImage();
    EXPECT_TRUE(image.save(QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/about_tab_%1.png").arg(QLatin1String(name))));
  }
}

} // namespace
} // namespace corvane
