#pragma once

#include "app/updates/ui/update_flow.h"

#include <QScrollArea>

namespace corvane {

class InstallChannel;

// What the About tab needs from the application around it.
struct AboutContext {
  UpdateFlowContext updates;   // the update section's check, dialogs and launcher
  QString assetsFolder;        // help documents, licences, icon, release notes
  QString versionLabel;        // empty while unknown
  QString channelId;           // empty while unknown
};

// The About tab: the application, its version, other platforms, updates, feedback, help and the
// legal texts.
class AboutTab : public QScrollArea {
  Q_OBJECT
 public:
  explicit AboutTab(AboutContext context, QWidget* parent = nullptr);

 private:
  AboutContext context_;
};

// The list of the licences of the libraries the application ships.
class OpenSourceLicensesPage : public QScrollArea {
  Q_OBJECT
 public:
  OpenSourceLicensesPage(const QString& assetsFolder, const QString& versionLabel, QWidget* parent = nullptr);
};

// Opens a new message to the feedback address in the user's mail program; when none opens, says
// where to write instead.
void sendFeedback(const QString& versionLabel, UrlLauncher& launcher, MessageBarHost* messages);

} // namespace corvane
