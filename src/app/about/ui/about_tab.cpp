/*
 * Builds the about tab and the licence list as scrolling columns of labels, tiles and buttons.
 * Small helpers make each widget and give it an object name. The tab keeps its context as a
 * member, because click handlers read the folder, version and message host from it later. Links go
 * out through the launcher in that context, either directly or by way of a document page. The
 * licence list is a page of its own, made when its tile is clicked.
 */
#include "app/about/ui/about_tab.h"

#include "app/about/about_links.h"
#include "app/about/ui/document_page.h"
#include "app/frame/list_tile.h"
#include "app/frame/message_bar.h"
#include "app/frame/page_stack.h"
#include "app/frame/plain_text.h"
#include "app/updates/release_notes.h"
#include "app/updates/ui/update_settings_section.h"
#include "app/updates/update_checker.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

using namespace std::chrono_literals;

namespace {

constexpr char kLegalLine[] = "\u00A9 2026 Corvane. Released under the MIT License.";

QLabel* text(const QString& content, const char* name, Qt::Alignment alignment = Qt::AlignLeft) {
  auto* label = plainLabel(content);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  label->setAlignment(alignment);
  return label;
}

QLabel* heading(const QString& content, const char* name, double scale = 1.2) {
  auto* label = text(content, name);
  QFont font = label->font();
  // The scale multiplies the label's own size, so a 10 point font becomes 12 at 1.2 and 20 at 2.0.
  // This needs a font sized in points, as pointSizeF returns -1 for one sized in pixels.
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  return line;
}

ListTile* tile(const QString& title, const QString& subtitle, const char* name) {
  auto* row = new ListTile(title, subtitle);
  row->setObjectName(QLatin1String(name));
  return row;
}

QLabel* icon(const QString& assetsFolder, int size) {
  auto* label = new QLabel;
  label->setObjectName(QStringLiteral("about_icon"));
  QPixmap pixmap(QDir(assetsFolder).filePath(QStringLiteral("icons/AppIcon.png")));
  // A missing or unreadable image gives a null pixmap, and the label then stays empty but keeps
  // its place in the column.
  if (!pixmap.isNull()) label->setPixmap(pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

} // namespace

void sendFeedback(const QString& versionLabel, UrlLauncher& launcher, MessageBarHost* messages) {
  bool opened = false;
  // A launcher that throws counts the same as one that returns false: opened stays false and the
  // message below gives the address.
  try {
    opened = launcher.launch(feedbackMailLink(versionLabel));
  } catch (...) {
  }
  // Without a message host a failure passes silently, so callers that want the hint must supply
  // one.
  if (!opened && messages) {
    showMessageBar(*messages, QStringLiteral("Could not open a mail app. Write to ") + QLatin1String(kFeedbackAddress), 6000ms);
  }
}

// The parameter is moved into context_, so the body reads only the member; `context` is left
// moved-from. The order of the addWidget calls is the order on screen.
AboutTab::AboutTab(AboutContext context, QWidget* parent) : QScrollArea(parent), context_(std::move(context)) {
  setObjectName(QStringLiteral("about_tab_list"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(10);
  // Lambdas that capture `links` by reference refer to the launcher itself, not to this local
  // name, so they stay valid after the constructor returns. The launcher must be set and must
  // outlive the tab.
  UrlLauncher& links = *context_.updates.links;

  column->addWidget(icon(context_.assetsFolder, 80));
  auto* title = heading(QStringLiteral("Corvane"), "about_title", 2.0);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addWidget(text(QStringLiteral("A powerful, cross-platform mind map editor with AI assistance"), "about_tagline",
                         Qt::AlignCenter));
  if (!context_.versionLabel.isEmpty()) {
    column->addWidget(text(QStringLiteral("Version ") + context_.versionLabel, "about_version", Qt::AlignCenter));
  }

  // An unknown channel leaves the whole entry out, since the download link is built from the
  // channel id.
  if (!context_.channelId.isEmpty()) {
    const QString title = otherPlatformsTitle(currentPlatform());
    // This channel gets the platform names as plain text, with no link to click.
    if (context_.channelId == QLatin1String("play")) {
      column->addWidget(text(title, "about_other_platforms"));
    } else {
      QUrl link = downloadPageLink(context_.channelId);
      QUrl shown = link;
      // Only the displayed copy loses its query; it keeps the #download fragment. The click opens
      // `link`, which still carries the channel.
      shown.setQuery(QString());
      auto* platforms = tile(title, shown.toString(), "about_other_platforms");
      connect(platforms, &ListTile::clicked, this, [&links, link] { links.launch(link); });
      column->addWidget(platforms);
    }
  }

  // The checker is dereferenced here to find the notes of the running version, so it must be set
  // before the tab is built.
  column->addWidget(new UpdateSettingsSection(
      context_.updates, loadCurrentReleaseNotes(context_.assetsFolder, context_.updates.checker->currentVersion())));

  column->addWidget(divider());
  column->addWidget(heading(QStringLiteral("Feedback"), "about_feedback_heading"));
  column->addWidget(text(QStringLiteral("This app is free and built by one person. The most useful thing you can send is "
                                        "what is missing or broken."),
                         "about_feedback_text"));
  auto* feedback = new QPushButton(QStringLiteral("Send feedback"));
  feedback->setObjectName(QStringLiteral("about_feedback_button"));
  // The version and message host are read at the click, not now. With `this` as the context
  // object, Qt drops the connection when the tab is destroyed.
  connect(feedback, &QPushButton::clicked, this, [this, &links] {
    sendFeedback(context_.versionLabel, links, context_.updates.messages);
  });
  column->addWidget(feedback, 0, Qt::AlignLeft);

  column->addWidget(divider());
  column->addWidget(heading(QStringLiteral("Help"), "about_help_heading"));
  auto* quickStart = tile(QStringLiteral("Features & setup"), QStringLiteral("What the app does, and setting it up step by step"),
                          "about_quick_start");
  connect(quickStart, &ListTile::clicked, this, [this, &links] { openQuickStartPage(this, context_.assetsFolder, links); });
  column->addWidget(quickStart);
  auto* guide = tile(QStringLiteral("User guide"), QStringLiteral("Features, AI setup, your data, troubleshooting"), "about_user_guide");
  connect(guide, &ListTile::clicked, this, [this, &links] {
    openDocumentPage(this, QStringLiteral("User guide"), QStringLiteral("docs/user-guide.md"), context_.assetsFolder, links);
  });
  column->addWidget(guide);
  auto* website = tile(QStringLiteral("Website"), QLatin1String(kWebsiteAddress), "about_website");
  connect(website, &ListTile::clicked, this, [&links] { links.launch(QUrl(QLatin1String(kWebsiteAddress))); });
  column->addWidget(website);

  column->addWidget(divider());
  auto* legal = new QWidget;
  legal->setObjectName(QStringLiteral("license_section"));
  auto* legalColumn = new QVBoxLayout(legal);
  legalColumn->setContentsMargins(0, 0, 0, 0);
  legalColumn->addWidget(heading(QStringLiteral("Legal"), "about_legal_heading"));
  auto* license = tile(QStringLiteral("MIT License"), QStringLiteral("Free to use, copy, change and share, without warranty"),
                       "about_license");
  // The licence goes through the same page as the help documents, so its text is parsed as
  // markdown too.
  connect(license, &ListTile::clicked, this, [this, &links] {
    openDocumentPage(this, QStringLiteral("License"), QStringLiteral("LICENSE"), context_.assetsFolder, links);
  });
  legalColumn->addWidget(license);
  auto* online = tile(QStringLiteral("License online"), QLatin1String(kLicensePageAddress), "about_license_online");
  connect(online, &ListTile::clicked, this, [&links] { links.launch(QUrl(QLatin1String(kLicensePageAddress))); });
  legalColumn->addWidget(online);
  auto* oss = tile(QStringLiteral("Open-source licenses"), QStringLiteral("Licenses of the packages this app is built on"),
                   "about_oss_licenses");
  connect(oss, &ListTile::clicked, this, [this] {
    // The page is made at the click, so the licence files are not read when the tab opens, and
    // each visit reads them again.
    PageStack::pushFrom(this, new OpenSourceLicensesPage(context_.assetsFolder, context_.versionLabel),
               QStringLiteral("Open-source licenses"));
  });
  legalColumn->addWidget(oss);
  column->addWidget(legal);
  // The scroll area stretches its content to the viewport, so in a tall window this takes the
  // spare height and the sections stay together at the top.
  column->addStretch(1);
  // setWidget takes ownership of `list`. It comes last because a scroll area expects the layout to
  // be in place by then.
  setWidget(list);
}

OpenSourceLicensesPage::OpenSourceLicensesPage(const QString& assetsFolder, const QString& versionLabel, QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(QStringLiteral("oss_licenses_page"));
  setWidgetResizable(true);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(24, 16, 24, 24);
  column->addWidget(icon(assetsFolder, 48));
  auto* name = heading(QStringLiteral("Corvane"), "oss_app_name", 1.6);
  name->setAlignment(Qt::AlignCenter);
  column->addWidget(name);
  column->addWidget(text(versionLabel, "oss_version", Qt::AlignCenter));
  column->addWidget(text(QString::fromUtf8(kLegalLine), "oss_legal_line", Qt::AlignCenter));
  // All licence files are read here, while the page is being built. With no readable index the
  // loop adds nothing and only the heading lines remain.
  for (const auto& license : readBundledLicenses(assetsFolder)) {
    column->addWidget(heading(license.name, "oss_package"));
    auto* body = new QPlainTextEdit(license.text);
    body->setObjectName(QStringLiteral("oss_license_text"));
    // A read-only editor scrolls its own text, so a long licence does not stretch the page; the
    // minimum height below keeps several lines in view.
    body->setReadOnly(true);
    body->setMinimumHeight(160);
    column->addWidget(body);
  }
  setWidget(list);
}

} // namespace corvane
