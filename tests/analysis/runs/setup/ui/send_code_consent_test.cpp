/*
 * Tests the question asked before source code is sent to a model server on another machine. The
 * helper ask() starts the coroutine with the given settings, hands the dialog to the test if one
 * appears and returns the answer together with whether a dialog was shown. The tests cover servers
 * on and off this computer, each way of answering, and a narrow dialog that has to grow when its
 * notice is unfolded. A dialog must be answered within the test, because the coroutine finishes
 * only then.
 */
#include "analysis/runs/setup/ui/confirm_code_leaves_computer.h"

#include "ai/providers/ui/endpoint_privacy_notice.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

// Starts from the defaults and marks the settings as loaded, so a test sets just the two values
// that decide whether the question is asked.
AiSettings settingsFor(const QString& providerId, const QString& baseUrl) {
  AiSettings settings = AiSettings::defaults();
  settings.loaded = true;
  settings.providerId = providerId;
  settings.baseUrl = baseUrl;
  return settings;
}

// Looks through the whole application and not just one window, so a dialog with another parent or
// another name is found too.
QList<QDialog*> openDialogs() {
  QList<QDialog*> dialogs;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialogs << dialog;
  return dialogs;
}

// Labels that are hidden below root are left out, so a text kept in a folded part does not count
// as shown.
QString shownText(const QWidget& root) {
  QStringList texts;
  for (const QLabel* label : root.findChildren<QLabel*>())
    if (label->isVisibleTo(&root)) texts << label->text();
  return texts.join(u'\n');
}

struct Asked {
  // Replaced by the coroutine's result before ask() returns; only dialogShown can keep its initial
  // value, when no dialog appears.
  bool answer = true;
  bool dialogShown = false;
};

// Asks over a window for the settings given and lets `respond` act on the dialog, when one shows.
Asked ask(const AiSettings& settings, const std::function<void(QDialog&)>& respond = {}) {
  QWidget window;
  window.resize(800, 700);
  window.show();
  // The lambda holds its own copy of the settings and so does not depend on the caller's object
  // while the question is open.
  QCoro::Task<bool> asking = confirmCodeLeavesComputer(&window, [settings] { return settings; });
  Asked asked;
  // No dialog is the expected course for a server on this computer: respond is skipped and the
  // task must become ready without an answer from anyone.
  if (auto* dialog = window.findChild<QDialog*>(QStringLiteral("ca_endpoint_confirm"))) {
    asked.dialogShown = test::waitUntil([&] { return dialog->isVisible(); });
    if (respond) respond(*dialog);
  }
  EXPECT_TRUE(test::waitUntil([&] { return asking.isReady(); }));
  asked.answer = QCoro::waitFor(asking);
  return asked;
}

TEST(SendCodeConsent, AServerOffThisComputerIsAskedAboutWithItsNoticeAndProvider) {
  // Both servers are off this computer, so both lead to the question. The first address lies in a
  // private network range and gets the calm notice, the second does not and gets the alarming one.
  const struct {
    const char* provider;
    const char* url;
    const char* label;
    bool alarming;
  } cases[] = {{"ollama", "http://192.168.1.20:11434", "Ollama", false},
               {"lmstudio", "https://203.0.113.7", "LM Studio", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ask(settingsFor(QString::fromLatin1(c.provider), QString::fromLatin1(c.url)), [&](QDialog& dialog) {
      EXPECT_TRUE(shownText(dialog).contains(QStringLiteral("Send the code off this computer?")));
      auto* notice = dialog.findChild<EndpointPrivacyNotice*>();
      // A failed ASSERT returns from this lambda only; ask() carries on after it.
      ASSERT_TRUE(notice);
      EXPECT_EQ(notice->alarming(), c.alarming);
      const QString text = shownText(*notice);
      EXPECT_TRUE(text.contains(QStringLiteral("the source code in this folder"))) << text.toStdString();
      // The provider's name is required in the calm notice only; nothing is claimed about it for
      // the alarming one.
      if (!c.alarming) EXPECT_TRUE(text.contains(QString::fromLatin1(c.label))) << text.toStdString();
      auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("ca_endpoint_cancel"));
      auto* proceed = dialog.findChild<QPushButton*>(QStringLiteral("ca_endpoint_continue"));
      ASSERT_TRUE(cancel && proceed);
      EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
      EXPECT_EQ(proceed->text(), QStringLiteral("Continue"));
      EXPECT_TRUE(cancel->isDefault()) << "Enter must not send the code away";
      // Ends the question so that ask() can return. The answer is ignored here and checked in the
      // next test.
      cancel->click();
    });
  }
}

TEST(SendCodeConsent, OnlyContinueAgrees) {
  const AiSettings remote = settingsFor(QStringLiteral("ollama"), QStringLiteral("http://192.168.1.20:11434"));
  const auto click = [](const char* key) {
    return [key](QDialog& dialog) { dialog.findChild<QPushButton*>(QString::fromLatin1(key))->click(); };
  };
  // Only the first row agrees. Enter belongs to the refusals because Cancel is the default button,
  // and Escape and closing the window reject the dialog without any button.
  const struct {
    const char* name;
    std::function<void(QDialog&)> respond;
    bool answer;
  } cases[] = {
      {"Continue", click("ca_endpoint_continue"), true},
      {"Cancel", click("ca_endpoint_cancel"), false},
      {"Escape", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }, false},
      {"Enter", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); }, false},
      {"closing the window", [](QDialog& dialog) { dialog.close(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ask() builds a new window and a new question for each case, so no answer can carry over to
    // the next.
    const Asked asked = ask(remote, c.respond);
    EXPECT_TRUE(asked.dialogShown);
    EXPECT_EQ(asked.answer, c.answer);
  }
}

TEST(SendCodeConsent, AServerOnThisComputerIsNotAskedAbout) {
  // The loopback address is covered by number, by name and in its IPv6 form, since each is written
  // differently and has to be recognised as this computer.
  const struct {
    const char* provider;
    const char* url;
  } cases[] = {{"ollama", "http://127.0.0.1:11434"},
               {"lmstudio", "http://localhost:1234"},
               {"ollama", "http://[::1]:11434"},
               {"lmstudio", ""}};  // blank: the runtime's own address here
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    bool seen = false;
    QTimer watch;
    // ask() looks for one dialog by name at a single moment. This timer looks for any visible
    // dialog every millisecond while events are processed, and seen stays true once set, so a
    // dialog that opens and closes again is noticed too.
    QObject::connect(&watch, &QTimer::timeout, [&] { seen = seen || !openDialogs().isEmpty(); });
    watch.start(1);
    // No respond is passed; ask() tests for the empty function before calling it.
    const Asked asked = ask(settingsFor(QString::fromLatin1(c.provider), QString::fromLatin1(c.url)));
    EXPECT_TRUE(asked.answer);
    EXPECT_FALSE(asked.dialogShown);
    EXPECT_FALSE(seen);
  }
}

TEST(SendCodeConsent, ANarrowQuestionGrowsWhenItsNoticeUnfolds) {
  QWidget window;
  // Narrow enough for the notice to use its short form with the details button, which is asserted
  // below before anything is clicked.
  window.resize(380, 520);
  window.show();
  QCoro::Task<bool> asking =
      confirmCodeLeavesComputer(&window, [] { return settingsFor(QStringLiteral("ollama"), QStringLiteral("https://203.0.113.7")); });
  auto* dialog = window.findChild<QDialog*>(QStringLiteral("ca_endpoint_confirm"));
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
  auto* details = dialog->findChild<QPushButton*>(QStringLiteral("endpoint-reach-details-toggle"));
  ASSERT_TRUE(details && details->isVisible()) << "the short form at this width";
  // Must be read before the click, as it is the height the unfolded dialog has to exceed.
  const int shortHeight = dialog->height();
  details->click();
  auto* full = dialog->findChild<QLabel*>(QStringLiteral("endpoint-reach-text"));
  auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("ca_endpoint_cancel"));
  ASSERT_TRUE(full && cancel);
  // Label and button may sit in different parents, so edges are compared in the dialog's
  // coordinates. This gives the y just below the widget.
  const auto bottomOf = [&](QWidget* widget) { return widget->mapTo(dialog, QPoint(0, widget->height())).y(); };
  // Unfolding can take several layout passes, so the end state is waited for. The label must be at
  // least as high as its wrapped text needs at its present width, or lines would be cut off, and
  // it must end above the Cancel button.
  EXPECT_TRUE(test::waitUntil(
      [&] {
        return full->isVisible() && full->height() >= full->heightForWidth(full->width()) &&
               bottomOf(full) < cancel->mapTo(dialog, QPoint()).y();
      },
      std::chrono::seconds(3)))
      << "the whole text shows above the buttons: " << full->height() << " of " << full->heightForWidth(full->width());
  // The room has to come from a taller dialog, not from squeezing the other parts.
  EXPECT_GT(dialog->height(), shortHeight);
  // Answers the question so that the coroutine finishes while the window and the dialog still
  // exist.
  dialog->reject();
  ASSERT_TRUE(test::waitUntil([&] { return asking.isReady(); }));
}

} // namespace
} // namespace corvane
