/*
 * Works out which channel this copy was installed through. InstallChannel::detect tries its
 * sources in turn and the first answer wins: a stamp file beside the executable, signs of the
 * package format, the build's own channel, then a default. forId fills in name and update command
 * from the table of known channels, and a stamp may override both. current() runs the detection
 * against the real process, while detect takes its environment and file lookups as arguments.
 */
#include "app/startup/install_channel.h"

#include "app/log/errors.h"
#include "app/log/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#ifndef CORVANE_BUILD_CHANNEL
// Must expand to a string literal, because current() hands it to QStringLiteral.
#define CORVANE_BUILD_CHANNEL ""
#endif

namespace corvane {

namespace {

struct KnownChannel {
  const char* id;
  const char* name;
  const char* updateCommand;  // nullptr: the channel has none
};

// Ids are compared exactly, and ids from the stamp and the build are lower-cased first, so an
// entry must be in lower case to be found.
constexpr KnownChannel kKnownChannels[] = {
    {"cdn", "Direct download", nullptr},
    {"snap", "Snap Store", "sudo snap refresh corvane"},
    {"flathub", "Flathub", "flatpak update app.corvane.Corvane"},
    {"appimage", "AppImage", nullptr},
    {"msstore", "Microsoft Store", nullptr},
    {"winget", "winget", "winget upgrade velstrand.Corvane"},
    {"choco", "Chocolatey", "choco upgrade corvane"},
    {"homebrew", "Homebrew", "brew upgrade --cask corvane"},
    {"scoop", "Scoop", "scoop update corvane"},
    {"aur", "AUR", "yay -Syu corvane-bin"},
    {"play", "Google Play", nullptr},
    {"macappstore", "the App Store", nullptr},
};

// The pointer leads into the static table and stays valid for the whole run; nullptr means the id
// is unknown.
const KnownChannel* findKnown(const QString& id) {
  for (const auto& known : kKnownChannels) {
    if (id == QLatin1String(known.id)) return &known;
  }
  return nullptr;
}

// Strictly below `folder`, after "." and ".." are resolved.
bool liesInside(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString cleanPath = QDir::cleanPath(path);
  const QString cleanFolder = QDir::cleanPath(folder);
  // The closing slash keeps siblings apart: "/snap/corvane2/app" is not inside "/snap/corvane".
  // The root folder already ends in one and gets no second.
  const QString prefix = cleanFolder.endsWith(u'/') ? cleanFolder : cleanFolder + u'/';
  return cleanPath.startsWith(prefix) && cleanPath.size() > prefix.size();
}

} // namespace

QString InstallChannel::displayName() const {
  // A blank name counts as none, so the id is shown instead.
  if (name_ && !name_->trimmed().isEmpty()) return *name_;
  return id_;
}

InstallChannel InstallChannel::forId(const QString& id) {
  if (const auto* known = findKnown(id)) {
    return InstallChannel(id, QString::fromUtf8(known->name),
                          known->updateCommand ? std::optional(QString::fromUtf8(known->updateCommand)) : std::nullopt);
  }
  return InstallChannel(id);
}

std::optional<QString> readInstallChannelStamp(const QString& folder) {
  const QString path = QDir(folder).filePath(QStringLiteral("install_channel"));
  try {
    // An absent stamp is an ordinary case and is not logged; the failures below are thrown into
    // this function's own catch, logged at debug level and then treated the same way.
    if (!QFileInfo::exists(path)) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileSystemException(ErrorKind::PathAccess, file.errorString());
    const QByteArray bytes = file.readAll();
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    QString text = decode(bytes);
    // Can be asked only after the conversion to QString above, which is what actually runs the
    // decoder.
    if (decode.hasError()) throw FormatException(QStringLiteral("The stamp file is not UTF-8."));
    return text;
  } catch (...) {
    Log::debug(QStringLiteral("[channel] stamp unreadable"),
               {PathLogField(QStringLiteral("at")), ErrorLogField(QStringLiteral("err"), std::current_exception())});
    return std::nullopt;
  }
}

std::optional<InstallChannel> parseInstallChannelStamp(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  static const QRegularExpression kLineBreaks(QStringLiteral("[\r\n]+"));
  std::optional<QString> channel, name, command;
  for (const QString& raw : text->split(kLineBreaks)) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const auto equals = line.indexOf(u'=');
    // Passes over lines with no "=" and lines with nothing before it.
    if (equals <= 0) continue;
    const QString key = line.left(equals).trimmed().toLower();
    // Only the first "=" separates, so a command may contain further ones.
    const QString value = line.mid(equals + 1).trimmed();
    // An empty value does not erase an earlier one; otherwise the last line with a given key wins.
    if (value.isEmpty()) continue;
    if (key == QLatin1String("channel")) channel = value.toLower();
    else if (key == QLatin1String("name")) name = value;
    else if (key == QLatin1String("update_command")) command = value;
  }
  // The channel is the one required key; a stamp with only a name or command counts as no stamp,
  // and detection moves on.
  if (!channel) return std::nullopt;
  const InstallChannel known = InstallChannel::forId(*channel);
  // What the stamp leaves out comes from the table: "channel=Snap" with "name=Store" gives id
  // "snap", name "Store" and the known snap command.
  return InstallChannel(*channel, name ? name : known.name(), command ? command : known.updateCommand());
}

std::optional<InstallChannel> detectChannelFromEnvironment(const InstallChannel::Environment& environment,
                                                           const QString& executablePath,
                                                           const InstallChannel::FileExists& exists) {
  // Trimming makes a variable that holds only spaces count as unset.
  const auto variable = [&](const char* name) { return environment(QString::fromLatin1(name)).trimmed(); };
  const QString snap = variable("SNAP"), snapName = variable("SNAP_NAME");
  // Child processes inherit these variables, so a program started from some snap sees them too;
  // the executable's own location has to confirm them. SNAP names the folder of one revision, the
  // second path covers them all.
  if (!snap.isEmpty() && !snapName.isEmpty() &&
      (liesInside(executablePath, snap) || liesInside(executablePath, QStringLiteral("/snap/") + snapName))) {
    return InstallChannel::forId(QStringLiteral("snap"));
  }
  if (!variable("FLATPAK_ID").isEmpty() || exists(QStringLiteral("/.flatpak-info"))) {
    return InstallChannel::forId(QStringLiteral("flathub"));
  }
  if (!variable("APPIMAGE").isEmpty()) return InstallChannel::forId(QStringLiteral("appimage"));
  if (executablePath.toLower().contains(QLatin1String("\\windowsapps\\"))) {
    return InstallChannel::forId(QStringLiteral("msstore"));
  }
  return std::nullopt;
}

InstallChannel InstallChannel::detect(const Environment& environment, const QString& executablePath,
                                      const FileExists& exists, const QString& buildChannel) {
  // Comes first, so a stamp overrides everything the environment or the build says.
  if (auto stamped = parseInstallChannelStamp(readInstallChannelStamp(QFileInfo(executablePath).absolutePath()))) {
    return *stamped;
  }
  if (auto packaged = detectChannelFromEnvironment(environment, executablePath, exists)) return *packaged;
  const QString built = buildChannel.trimmed().toLower();
  if (!built.isEmpty()) return forId(built);
  return InstallChannel(QStringLiteral("cdn"));
}

const InstallChannel& InstallChannel::current() {
  // Initialised once, even when several threads call at the same time, so a stamp changed later is
  // not noticed during this run. The application object must exist before the first call, since
  // the executable's path comes from it.
  static const InstallChannel detected = detect(
      [](const QString& name) { return qEnvironmentVariable(name.toLatin1().constData()); },
      QCoreApplication::applicationFilePath(), [](const QString& path) { return QFileInfo::exists(path); },
      QStringLiteral(CORVANE_BUILD_CHANNEL));
  return detected;
}

bool isDirectDownloadInstall() { return InstallChannel::current().isDirectDownload(); }

} // namespace corvane
