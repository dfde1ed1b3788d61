/*
 * Supplies the texts, links and licence list behind the about pages, without any widgets. Link
 * builders return finished QUrl values and leave opening them to a launcher. isExternalWebLink is
 * the test that ExternalWebLinks applies before it passes a link on.
 */
#include "app/about/about_links.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

namespace corvane {

QString platformLabel(AppPlatform platform) {
  switch (platform) {
    case AppPlatform::windows: return QStringLiteral("Windows");
    case AppPlatform::macOS: return QStringLiteral("macOS");
    case AppPlatform::linuxDesktop: return QStringLiteral("Linux");
    case AppPlatform::android: return QStringLiteral("Android");
  }
  return {};
}

AppPlatform currentPlatform() {
#if defined(Q_OS_WIN)
  return AppPlatform::windows;
#elif defined(Q_OS_MACOS)
  return AppPlatform::macOS;
#elif defined(Q_OS_ANDROID)
  return AppPlatform::android;
#else
  return AppPlatform::linuxDesktop;
#endif
}

QString otherPlatformsTitle(AppPlatform running) {
  QStringList labels;
  for (auto platform : {AppPlatform::windows, AppPlatform::macOS, AppPlatform::linuxDesktop, AppPlatform::android}) {
    if (platform != running) labels << platformLabel(platform);
  }
  // Four platforms less the running one leave three labels, so takeLast has an entry to take. It
  // must run before the join, or the last label would appear twice.
  const QString last = labels.takeLast();
  return QStringLiteral("Also on ") + labels.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QUrl downloadPageLink(const QString& channelId) {
  QUrl link(QString::fromLatin1(kWebsiteAddress));
  QUrlQuery query;
  // The channel "play" becomes from=app-play.
  query.addQueryItem(QStringLiteral("from"), QStringLiteral("app-") + channelId);
  link.setQuery(query);
  link.setFragment(QStringLiteral("download"));
  return link;
}

QUrl feedbackMailLink(const QString& versionLabel) {
  const QString subject = versionLabel.isEmpty() ? QStringLiteral("Corvane feedback")
                                                 : QStringLiteral("Corvane feedback (v") + versionLabel + u')';
  // As a URI component: only letters, digits and - _ . ! ~ * ' ( ) stay as they are.
  const QByteArray encoded = QUrl::toPercentEncoding(subject, "!~*'()");
  // The subject is already percent-encoded, so the whole text is parsed strictly instead of being
  // repaired.
  return QUrl(QStringLiteral("mailto:") + QLatin1String(kFeedbackAddress) + QStringLiteral("?subject=") +
                  QString::fromLatin1(encoded),
              QUrl::StrictMode);
}

bool isExternalWebLink(const QString& link) {
  const QUrl url(link, QUrl::StrictMode);
  // A link without a scheme, such as docs/user-guide.md, is relative and stops here.
  if (!url.isValid() || url.isRelative()) return false;
  const QString scheme = url.scheme().toLower();
  // The host check also turns down a link like "https:page", which has the right scheme but names
  // no server.
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QList<BundledLicense> readBundledLicenses(const QString& assetsFolder) {
  const QDir folder(QDir(assetsFolder).filePath(QStringLiteral("licenses")));
  QFile index(folder.filePath(QStringLiteral("index.tsv")));
  QList<BundledLicense> licenses;
  // Without an index the list is empty, not an error.
  if (!index.open(QIODevice::ReadOnly)) return licenses;
  for (const QByteArray& line : index.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    // A line is a name, one tab and a file name. The empty piece after a final newline has one
    // field and is skipped.
    if (fields.size() != 2) continue;
    // Only plain file names from the build's own index are read.
    const QString fileName = QString::fromUtf8(fields[1]);
    if (fileName.contains(u'/') || fileName.contains(u'\\')) continue;
    QFile text(folder.filePath(fileName));
    // A listed file that cannot be opened drops only its own entry.
    if (!text.open(QIODevice::ReadOnly)) continue;
    licenses.append({QString::fromUtf8(fields[0]), QString::fromUtf8(text.readAll())});
  }
  return licenses;
}

} // namespace corvane
