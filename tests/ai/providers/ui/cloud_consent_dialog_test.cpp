/*
 * Opens the cloud consent dialog over a real window, acts on it as a user would and checks both
 * its wording and its answer. Everything goes through answered(), which starts the asking
 * coroutine, hands the open dialog to a callback and then collects the result. The callback must
 * close the dialog, or the wait for the answer fails. Consent has to come from the accept button
 * alone; declining, keys and closing all count as a refusal.
 */
#include "ai/providers/ui/cloud_consent_dialog.h"

#include "support/wait_until.h"

#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Opens the dialog over a window, lets `answer` act on it and returns what the dialog answered.
template <typename Answer>
bool answered(const QString& providerId, Answer answer) {
  QWidget window;
  window.resize(800, 700);
  window.show();
  QCoro::Task<bool> asking = showCloudConsentDialog(&window, providerPresetById(providerId));
  // Looked up without processing events first, so the coroutine has to create the dialog before it
  // first suspends.
  auto* dialog = window.findChild<QDialog*>(QStringLiteral("cloud-consent-dialog"));
  EXPECT_TRUE(dialog);
  if (!dialog) return true; // counts as the worst answer
  // Key presses and geometry checks in the callbacks need a dialog that is really on screen.
  EXPECT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
  answer(*dialog);
  // Closing the dialog need not finish the coroutine at once, so events are processed until it
  // has. A dialog left open is recorded as a failure here.
  EXPECT_TRUE(test::waitUntil([&] { return asking.isReady(); }));
  return QCoro::waitFor(asking);
}

// Returning every match as a list makes a comparison check the number and order of the labels as
// well as their texts.
QStringList labelTexts(const QDialog& dialog, const QString& name) {
  QStringList texts;
  for (auto* label : dialog.findChildren<QLabel*>(name)) texts << label->text();
  return texts;
}

} // namespace

TEST(CloudConsentDialog, TextsNameTheChosenProvider) {
  for (const auto& [id, label] : {std::pair{QStringLiteral("anthropic"), QStringLiteral("Claude (Anthropic)")},
                                  std::pair{QStringLiteral("openai"), QStringLiteral("OpenAI")}}) {
    SCOPED_TRACE(id.toStdString());
    // The returned answer is ignored; this test is about texts. The callback still ends with
    // reject() to let the task finish.
    answered(id, [&label](QDialog& dialog) {
      EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("dialog_title"))->text(),
                QStringLiteral("Send your maps to ") + label + u'?');
      EXPECT_EQ(labelTexts(dialog, QStringLiteral("cloud-consent-intro")),
                QStringList{label + QStringLiteral(" runs on their servers, not on your machine. When you use an AI "
                                                   "feature, what the model needs to answer is sent to them over the "
                                                   "internet:")});
      // Comparing the whole list means that a fourth bullet, or a changed order, fails too.
      EXPECT_EQ(labelTexts(dialog, QStringLiteral("cloud-consent-bullet")),
                (QStringList{QStringLiteral("•  the outline of the map you are working on"),
                             QStringLiteral("•  the text of the node you act on, and its notes"),
                             QStringLiteral("•  the messages in that chat")}));
      EXPECT_EQ(labelTexts(dialog, QStringLiteral("cloud-consent-stays")),
                QStringList{QStringLiteral("Your maps stay encrypted on this device, and your API key is stored "
                                           "encrypted here too. Ollama and LM Studio remain available and send "
                                           "nothing anywhere.")});
      EXPECT_EQ(
          labelTexts(dialog, QStringLiteral("cloud-consent-disclaimer")),
          QStringList{QStringLiteral("This app is not affiliated with ") + label +
                      QStringLiteral(". Using them here is an agreement between you and them: their terms, privacy "
                                     "policy, pricing and availability govern it, and any account, billing or support "
                                     "matter is yours to take up with them. Read their terms and privacy policy before "
                                     "you turn this on. Deleting a chat here deletes it here. What was already sent "
                                     "stays with ") +
                      label +
                      QStringLiteral(" for as long as their retention policy says, and nothing in this app can reach "
                                     "it.")});
      EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("cloud-consent-decline"))->text(),
                QStringLiteral("Keep it local"));
      EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("cloud-consent-accept"))->text(),
                QStringLiteral("Use it anyway"));
      dialog.reject();
    });
  }
}

TEST(CloudConsentDialog, OnlyUseItAnywayConsents) {
  // Builds a callback for answered() that clicks the named button. The name is captured as a
  // pointer, which is fine for the string literals passed here.
  const auto click = [](const char* name) {
    return [name](QDialog& dialog) { dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click(); };
  };
  // The key goes to the dialog itself and not to a button, so the dialog's own handling of Escape
  // and Return is what gets tested.
  const auto key = [](Qt::Key pressed) { return [pressed](QDialog& dialog) { QTest::keyClick(&dialog, pressed); }; };
  EXPECT_TRUE(answered(QStringLiteral("openai"), click("cloud-consent-accept")));
  EXPECT_FALSE(answered(QStringLiteral("openai"), click("cloud-consent-decline")));
  EXPECT_FALSE(answered(QStringLiteral("openai"), key(Qt::Key_Escape)));
  // Enter presses the default button, which must be the one that keeps the map here.
  EXPECT_FALSE(answered(QStringLiteral("openai"), key(Qt::Key_Return)));
  // Closing the window without pressing any button must count as a no.
  EXPECT_FALSE(answered(QStringLiteral("anthropic"), [](QDialog& dialog) { dialog.close(); }));
}

TEST(CloudConsentDialog, InASmallWindowTheTextScrollsAndTheButtonsStayInView) {
  answered(QStringLiteral("anthropic"), [](QDialog& dialog) {
    dialog.resize(380, 400);
    // A window system may apply the new size late, and the geometry below would be wrong before
    // that. ASSERT_TRUE leaves only this lambda, not the test.
    ASSERT_TRUE(test::waitUntil([&] { return dialog.size() == QSize(380, 400); }));
    QApplication::processEvents();
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("cloud-consent-scroll"));
    QScrollBar* bar = scroll->verticalScrollBar();
    // A maximum above 0 means the text is taller than the viewport; otherwise the scrolling checks
    // would prove nothing.
    EXPECT_GT(bar->maximum(), 0);
    for (const char* name : {"cloud-consent-decline", "cloud-consent-accept"}) {
      auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
      // Maps the button into dialog coordinates. contains() then demands the whole rectangle, so a
      // button cut off by one pixel fails. This is checked before scrolling.
      const QRect inDialog(button->mapTo(&dialog, QPoint(0, 0)), button->size());
      EXPECT_TRUE(button->isVisible() && dialog.rect().contains(inDialog)) << name;
    }
    // At the very end of the scroll range the disclaimer must be wholly in view, so none of it is
    // out of reach.
    bar->setValue(bar->maximum());
    auto* disclaimer = dialog.findChild<QLabel*>(QStringLiteral("cloud-consent-disclaimer"));
    const QRect shown(disclaimer->mapTo(scroll->viewport(), QPoint(0, 0)), disclaimer->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
    dialog.reject();
  });
}
