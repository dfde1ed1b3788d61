/*
 * Checks the notice that tells where an AI endpoint sends data, across hosted, public, private and
 * loopback endpoints. A table of cases holds the exact texts, and one test walks each case through
 * a wide, a narrow and an expanded layout of the same widget. Text is read from labels even while
 * they are hidden, whereas visibility is judged relative to the notice. The remaining tests cover
 * markup in a provider name and the loopback case, where nothing may be shown.
 */
#include "ai/providers/ui/endpoint_privacy_notice.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

struct NoticeCase {
  const char* title;
  EndpointReach reach;
  bool hosted;
  // Left empty, the notice uses its own default wording for what is sent.
  std::optional<QString> whatIsSent;
  QString full;
  QString hint;
  QString brief;
  // True for hosted and public endpoints, false for the local network.
  bool alarming;
};

const QString kHostedHint = QStringLiteral("Pick a local runtime instead if a map must never leave this device.");
const QString kPublicHint = QStringLiteral("Plain http:// to a public host is blocked — use an https:// address.");
const QString kPrivateHint =
    QStringLiteral("HTTP (unencrypted) works only on your local network; a public server must use HTTPS.");

// The texts are compared in full, so any change of wording has to be made here too. The given
// phrase is put into the long text; of the short texts only the hosted one uses it, with its first
// letter raised: "the files of this project" becomes "The files of this project".
std::vector<NoticeCase> noticeCases() {
  return {
      {"hosted, default", EndpointReach::publicInternet, true, std::nullopt,
       QStringLiteral("Everything the AI sees — your map outline, node text, notes and chat — is sent to OpenAI over "
                      "the internet and processed on their servers. Your maps stay encrypted on this device; what you "
                      "send for a reply does not stay here."),
       kHostedHint, QStringLiteral("Your map is sent to OpenAI's servers."), true},
      {"hosted, given", EndpointReach::publicInternet, true, QStringLiteral("the files of this project"),
       QStringLiteral("Everything the AI sees — the files of this project — is sent to OpenAI over the internet and "
                      "processed on their servers. Your maps stay encrypted on this device; what you send for a reply "
                      "does not stay here."),
       kHostedHint, QStringLiteral("The files of this project is sent to OpenAI's servers."), true},
      {"public, default", EndpointReach::publicInternet, false, std::nullopt,
       QStringLiteral("This endpoint is on the public internet, not your local network. Everything the AI sees — your "
                      "map outline, notes, and chat — will be sent there. Only use a server you run and trust."),
       kPublicHint, QStringLiteral("This endpoint is on the public internet."), true},
      {"public, given", EndpointReach::publicInternet, false, QStringLiteral("the code it reads"),
       QStringLiteral("This endpoint is on the public internet, not your local network. Everything the AI sees — the "
                      "code it reads — will be sent there. Only use a server you run and trust."),
       kPublicHint, QStringLiteral("This endpoint is on the public internet."), true},
      {"private, default", EndpointReach::privateNetwork, false, std::nullopt,
       QStringLiteral("This OpenAI server is on your local network. Make sure it's a machine you trust — anyone who can "
                      "reach it can read the prompts you send."),
       kPrivateHint, QStringLiteral("This OpenAI server is on your local network."), false},
      {"private, given", EndpointReach::privateNetwork, false, QStringLiteral("your code"),
       QStringLiteral("This OpenAI server is on your local network. Make sure it's a machine you trust — anyone who can "
                      "reach it can read your code."),
       kPrivateHint, QStringLiteral("This OpenAI server is on your local network."), false},
  };
}

// False both for a child that is hidden and for one that does not exist. isVisibleTo() asks
// whether the child would show along with the notice, so the notice itself need not be on screen.
bool shown(const QWidget& notice, const char* name) {
  auto* child = notice.findChild<QWidget*>(QString::fromLatin1(name));
  return child && child->isVisibleTo(&notice);
}

// Works on hidden labels as well, but the label must exist; there is no null check.
QString textOf(const QWidget& notice, const char* name) {
  return notice.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

} // namespace

TEST(EndpointPrivacyNotice, TextsAtEachWidthAndOnceExpanded) {
  for (const NoticeCase& c : noticeCases()) {
    SCOPED_TRACE(c.title);
    EndpointPrivacyNotice notice(c.reach, QStringLiteral("OpenAI"), c.hosted, c.whatIsSent);
    EXPECT_EQ(notice.objectName(), QStringLiteral("endpoint-reach-warning"));
    // All three texts exist from construction, before any size decides which of them is shown.
    EXPECT_EQ(textOf(notice, "endpoint-reach-text"), c.full);
    EXPECT_EQ(textOf(notice, "cleartext-hint"), c.hint);
    EXPECT_EQ(textOf(notice, "endpoint-reach-short"), c.brief);
    EXPECT_EQ(notice.alarming(), c.alarming);

    notice.resize(600, 120);
    // From here on a resize is delivered to the widget straight away, so the checks after each
    // resize() need no event processing.
    notice.show();
    EXPECT_TRUE(shown(notice, "endpoint-reach-text"));
    EXPECT_TRUE(shown(notice, "cleartext-hint"));
    EXPECT_FALSE(shown(notice, "endpoint-reach-short"));
    EXPECT_FALSE(shown(notice, "endpoint-reach-details-toggle"));

    // Below the width limit the long text and the hint give way to the short text and the toggle.
    notice.resize(380, 120);
    EXPECT_FALSE(shown(notice, "endpoint-reach-text"));
    EXPECT_FALSE(shown(notice, "cleartext-hint"));
    EXPECT_TRUE(shown(notice, "endpoint-reach-short"));
    auto* details = notice.findChild<QPushButton*>(QStringLiteral("endpoint-reach-details-toggle"));
    // Stops the test when the toggle is missing, before `details` is dereferenced.
    ASSERT_TRUE(shown(notice, "endpoint-reach-details-toggle"));
    EXPECT_EQ(details->text(), QStringLiteral("Details"));

    // Expanding brings back the long form at the narrow width, and the toggle goes away with the
    // short text, so there is no way back by clicking.
    details->click();
    EXPECT_TRUE(notice.expanded());
    EXPECT_TRUE(shown(notice, "endpoint-reach-text"));
    EXPECT_TRUE(shown(notice, "cleartext-hint"));
    EXPECT_FALSE(shown(notice, "endpoint-reach-short"));
    EXPECT_FALSE(shown(notice, "endpoint-reach-details-toggle"));
    // Expanded stays expanded however narrow the place becomes.
    notice.resize(300, 120);
    EXPECT_TRUE(shown(notice, "endpoint-reach-text"));
  }
}

TEST(EndpointPrivacyNotice, ANameIsShownAsWrittenNeverAsMarkup) {
  EndpointPrivacyNotice notice(EndpointReach::privateNetwork, QStringLiteral("<b>lab</b>"), false);
  // Every label with text must be plain, because a label left on automatic detection could render
  // the provider's name as rich text.
  for (auto* label : notice.findChildren<QLabel*>())
    if (!label->text().isEmpty()) EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
  EXPECT_EQ(textOf(notice, "endpoint-reach-short"), QStringLiteral("This <b>lab</b> server is on your local network."));
}

TEST(EndpointPrivacyNotice, LoopbackShowsNothingAndTakesNoRoom) {
  // Loopback has to win even when the endpoint is flagged as hosted.
  for (bool hosted : {false, true}) {
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* notice = new EndpointPrivacyNotice(EndpointReach::loopback, QStringLiteral("Ollama"), hosted);
    // With no spacing between the items, any offset of the label below can only come from the
    // notice.
    column->setSpacing(0);
    column->addWidget(notice);
    auto* below = new QLabel(QStringLiteral("next control"));
    column->addWidget(below);
    column->addStretch(1);
    holder.resize(600, 200);
    holder.show();
    // The holder is on screen, so a false here means that the notice hid itself.
    EXPECT_FALSE(notice->isVisible());
    // The control under it moves up into its place.
    EXPECT_EQ(below->y(), column->contentsMargins().top());
    // The children must not exist at all; hidden ones would still be found.
    EXPECT_TRUE(notice->findChildren<QLabel*>().isEmpty());
    EXPECT_FALSE(notice->findChild<QPushButton*>());
  }
}
