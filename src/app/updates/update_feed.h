#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

struct UpdateAsset {
  QString name;
  QString url;
  QString sha256;
  bool operator==(const UpdateAsset&) const = default;
};

// "latest.json" of the update feed.
struct UpdateFeed {
  QString version;
  QString notes;
  QList<UpdateAsset> assets;
  QMap<QString, QString> channelVersions;

  // The channel's own version when the feed pins one, else the default line's.
  QString versionForChannel(const QString& channelId) const;
};

// The most of the feed's reply that is read; a longer one fails as a body that is not JSON.
inline constexpr qint64 kMaxFeedBytes = 1024 * 1024;

// The reply body as JSON; FormatException when it is not JSON or nests deeper than 256 levels.
nlohmann::ordered_json parseFeedManifest(const QByteArray& body);

// Throws FormatException when a field has the wrong JSON type.
UpdateFeed parseUpdateFeed(const nlohmann::ordered_json& document);

// The first candidate (in feed order) whose trimmed name equals an accepted name, the accepted
// names tried in their order.
std::optional<UpdateAsset> chooseInstallerAsset(const QList<UpdateAsset>& candidates, const QStringList& acceptedNames);

} // namespace corvane
