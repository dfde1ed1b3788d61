#pragma once

#include "platform/url_launcher.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace corvane {

inline constexpr char kWebsiteAddress[] = "https://corvane.app/";
inline constexpr char kLicensePageAddress[] = "https://corvane.app/license";
inline constexpr char kFeedbackAddress[] = "feedback@corvane.app";

// "linux" is a predefined macro where the toolkit's code generator reads this header.
enum class AppPlatform { windows, macOS, linuxDesktop, android };

QString platformLabel(AppPlatform platform);
// The platform this build runs on.
AppPlatform currentPlatform();

// "Also on macOS, Linux and Android" for the Windows build.
QString otherPlatformsTitle(AppPlatform running);
// The website's download section, telling it which install channel sent the user.
QUrl downloadPageLink(const QString& channelId);

// mailto: the feedback address with the subject "Corvane feedback (v<label>)".
QUrl feedbackMailLink(const QString& versionLabel);

// Only absolute http and https links leave the application from help documents; links between
// documents, mail links and every other scheme are ignored.
bool isExternalWebLink(const QString& link);

// A launcher that passes on only absolute http and https links.
class ExternalWebLinks : public UrlLauncher {
 public:
  explicit ExternalWebLinks(UrlLauncher& system) : system_(system) {}
  bool canLaunch(const QUrl& url) const override { return isExternalWebLink(url.toString()); }
  bool launch(const QUrl& url) override { return canLaunch(url) && system_.launch(url); }

 private:
  UrlLauncher& system_;
};

struct BundledLicense {
  QString name;
  QString text;
};

// The licence texts collected into the asset set when the application was built.
QList<BundledLicense> readBundledLicenses(const QString& assetsFolder);

} // namespace corvane
