/*
 * Turns the bytes of an update manifest into an UpdateFeed and picks an installer asset.
 * parseFeedManifest checks the nesting depth before the JSON parser runs, parseUpdateFeed reads
 * the resulting document, and chooseInstallerAsset searches a list such as the one stored in the
 * feed. Version, notes and asset fields of the wrong type raise FormatException, while incomplete
 * assets and unusable channel entries are skipped.
 */
#include "app/updates/update_feed.h"

#include "app/log/errors.h"
#include "app/log/json_depth.h"
#include "app/updates/versions.h"

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

// A missing key gives an empty string, while a present value of another type, null included,
// throws.
QString text(const Json& object, const char* key) {
  if (!object.contains(key)) return {};
  const Json& value = object.at(key);
  if (!value.is_string()) throw FormatException(QStringLiteral("The update feed's \"%1\" is not text.").arg(QLatin1String(key)));
  return QString::fromStdString(value.get<std::string>()).trimmed();
}

} // namespace

QString UpdateFeed::versionForChannel(const QString& channelId) const {
  // An unknown channel yields an empty string and so falls back to the default version.
  // parseUpdateFeed stores the keys trimmed and in lower case, so the id must come in that form to
  // match.
  const QString pinned = channelVersions.value(channelId);
  return pinned.isEmpty() ? version : pinned;
}

Json parseFeedManifest(const QByteArray& body) {
  requireJsonDepth(std::string_view(body.constData(), size_t(body.size())), QStringLiteral("the manifest"));
  try {
    return Json::parse(body.constBegin(), body.constEnd());
  } catch (const Json::parse_error& error) {
    throw FormatException(QStringLiteral("the manifest is not JSON"), qint64(error.byte));
  }
}

UpdateFeed parseUpdateFeed(const Json& document) {
  UpdateFeed feed;
  feed.version = stripVersionPrefix(text(document, "version"));
  feed.notes = text(document, "notes");
  if (document.contains("assets")) {
    const Json& assets = document.at("assets");
    if (!assets.is_array()) throw FormatException(QStringLiteral("The update feed's assets are not a list."));
    for (const Json& asset : assets) {
      if (!asset.is_object()) throw FormatException(QStringLiteral("An asset of the update feed is not an object."));
      UpdateAsset entry{text(asset, "name"), text(asset, "url"), text(asset, "sha256")};
      // Only name and url are required; an asset without a checksum is kept with an empty sha256.
      if (entry.name.isEmpty() || entry.url.isEmpty()) continue;
      feed.assets.append(entry);
    }
  }
  if (document.contains("channels") && document.at("channels").is_object()) {
    for (const auto& [key, value] : document.at("channels").items()) {
      // Keys that become equal here, such as "Beta" and "beta", share one entry, and the later one
      // in the document wins.
      const QString channel = QString::fromStdString(key).trimmed().toLower();
      if (channel.isEmpty() || !value.is_string()) continue;
      const QString version = stripVersionPrefix(QString::fromStdString(value.get<std::string>()));
      if (!version.isEmpty()) feed.channelVersions.insert(channel, version);
    }
  }
  return feed;
}

std::optional<UpdateAsset> chooseInstallerAsset(const QList<UpdateAsset>& candidates, const QStringList& acceptedNames) {
  for (const auto& accepted : acceptedNames) {
    for (const auto& candidate : candidates) {
      if (candidate.name.trimmed() == accepted) return candidate;
    }
  }
  return std::nullopt;
}

} // namespace corvane
