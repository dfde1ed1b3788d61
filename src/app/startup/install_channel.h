#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// How this copy was installed, and so who updates it: the application itself ("cdn") or a store
// or package manager.
class InstallChannel {
 public:
  InstallChannel(QString id, std::optional<QString> name = std::nullopt, std::optional<QString> updateCommand = std::nullopt)
      : id_(std::move(id)), name_(std::move(name)), updateCommand_(std::move(updateCommand)) {}

  const QString& id() const { return id_; }
  const std::optional<QString>& name() const { return name_; }
  const std::optional<QString>& updateCommand() const { return updateCommand_; }

  QString displayName() const;
  bool isDirectDownload() const { return id_ == QLatin1String("cdn"); }

  // Name and command from the table of known channels; an unknown id gets neither.
  static InstallChannel forId(const QString& id);

  using Environment = std::function<QString(const QString& name)>;
  using FileExists = std::function<bool(const QString& path)>;

  // Stamp file beside the executable, then the package format's environment, then the channel
  // fixed at build time, then "cdn".
  static InstallChannel detect(const Environment& environment, const QString& executablePath, const FileExists& exists,
                               const QString& buildChannel);

  // The detection of this run, made on the first call and kept for the rest of it.
  static const InstallChannel& current();

  bool operator==(const InstallChannel&) const = default;

 private:
  QString id_;
  std::optional<QString> name_;
  std::optional<QString> updateCommand_;
};

// The stamp file "install_channel" in `folder`, or nothing when it is absent or unreadable.
std::optional<QString> readInstallChannelStamp(const QString& folder);
std::optional<InstallChannel> parseInstallChannelStamp(const std::optional<QString>& text);
std::optional<InstallChannel> detectChannelFromEnvironment(const InstallChannel::Environment& environment,
                                                           const QString& executablePath,
                                                           const InstallChannel::FileExists& exists);

// True when the running copy updates itself.
bool isDirectDownloadInstall();

} // namespace corvane
