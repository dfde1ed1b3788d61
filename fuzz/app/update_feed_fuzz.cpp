// The update feed's "latest.json" from the network: parsed as the update check reads it, with
// every version it names compared against this build's.
#include "app/log/app_error.h"
#include "app/updates/update_feed.h"
#include "app/updates/versions.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const nlohmann::ordered_json document = corvane::parseFeedManifest(body);
    if (!document.is_object()) return 0;
    const corvane::UpdateFeed feed = corvane::parseUpdateFeed(document);
    QStringList versions{feed.version, feed.versionForChannel(QStringLiteral("stable"))};
    versions.append(feed.channelVersions.values());
    for (const QString& version : versions) {
      (void)corvane::parseVersion(version);
      (void)corvane::compareVersions(QStringLiteral("1.2.3"), version);
    }
  } catch (const corvane::AppError&) {
    // What the check logs before it reports no update.
  }
  return 0;
}
