/*
 * Checks how the program works out which channel it was installed from, and with that which update
 * command to offer. The detection gets its environment lookup, executable path, file check and
 * build channel as arguments, so most tests describe a whole machine in one table row. They cover
 * a stamp file beside the executable, environment variables and install paths, the channel set at
 * build time, and the plain download with the id cdn when nothing matches. The last test uses the
 * real process and checks that its result is kept.
 */
#include "app/startup/install_channel.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct StampCase {
  const char* name;
  const char* stamp;  // nullptr: no stamp file
  const char* id;
  const char* displayName;
  const char* updateCommand;  // nullptr: none
};

TEST(InstallChannelTest, StampFileDecidesFirst) {
  // Keys may have spaces around them and ids are lowercased, so "Channel = Winget" gives winget. A
  // repeated key takes its last value: snap followed by AUR ends as aur. A name or command in the
  // stamp replaces only that part, so scoop named Buckets keeps its usual command. Lines with an
  // empty key or value are skipped, and a lone carriage return also ends a line.
  const StampCase cases[] = {
      {"known id, any case", "Channel = Winget\n", "winget", "winget", "winget upgrade velstrand.Corvane"},
      {"stamp command over table", "channel=snap\nupdate_command=snap refresh --beta corvane\n", "snap", "Snap Store",
       "snap refresh --beta corvane"},
      {"unknown id with name", "channel=myrepo\r\nname=My repository\r\n", "myrepo", "My repository", nullptr},
      {"unknown id alone", "channel=myrepo", "myrepo", "myrepo", nullptr},
      {"last occurrence wins", "channel=snap\nchannel=AUR\n", "aur", "AUR", "yay -Syu corvane-bin"},
      {"comments and broken lines skipped", "# channel=snap\n=snap\nchannel=\n\n  channel = flathub  \n", "flathub",
       "Flathub", "flatpak update app.corvane.Corvane"},
      {"carriage returns only", "channel=scoop\rname=Buckets", "scoop", "Buckets", "scoop update corvane"},
      {"name alone is ignored", "name=Mine\n", "cdn", "cdn", nullptr},
      {"no stamp", nullptr, "cdn", "cdn", nullptr},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    if (c.stamp) {
      // The file lives only inside this block; leaving it closes the file and writes out its
      // buffer before detection reads it.
      QFile file(dir.filePath("install_channel"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.stamp);
    }
    // Only the folder of the executable path matters here, as no such program exists in it. The
    // other sources are silent, so the stamp alone decides the row.
    const auto channel = InstallChannel::detect([](const QString&) { return QString(); }, dir.filePath("corvane"),
                                                [](const QString&) { return false; }, QString());
    EXPECT_EQ(channel.id(), c.id) << c.name;
    EXPECT_EQ(channel.displayName(), c.displayName) << c.name;
    // Both sides turn a missing command into the same marker, so absence is compared like a value.
    EXPECT_EQ(channel.updateCommand().value_or("<none>"), c.updateCommand ? c.updateCommand : "<none>") << c.name;
  }
}

struct EnvironmentCase {
  const char* name;
  QMap<QString, QString> environment;
  const char* executable;
  bool flatpakInfo;
  const char* buildChannel;
  const char* id;
};

TEST(InstallChannelTest, EnvironmentThenBuildChannelThenDirectDownload) {
  // Snap paths are resolved before they are compared. "/snap/corvane/x/../12/corvane" stays below
  // /snap/corvane and counts, while "/snap/corvane/12/../../../usr/bin/corvane" becomes
  // /usr/bin/corvane and does not. The folder itself is not inside itself, and a blank SNAP_NAME
  // counts as missing. The build channel is trimmed and lowercased.
  const EnvironmentCase cases[] = {
      {"snap inside SNAP", {{"SNAP", "/snap/corvane/12"}, {"SNAP_NAME", "corvane"}}, "/snap/corvane/12/bin/corvane", false, "", "snap"},
      {"snap inside /snap/<name>", {{"SNAP", "/elsewhere"}, {"SNAP_NAME", "corvane"}}, "/snap/corvane/x/../12/corvane", false, "", "snap"},
      {"snap folder itself is not inside", {{"SNAP", "/snap/corvane"}, {"SNAP_NAME", "other"}}, "/snap/corvane", false, "", "cdn"},
      {"snap escapes with ..", {{"SNAP", "/snap/corvane/12"}, {"SNAP_NAME", "x"}}, "/snap/corvane/12/../../../usr/bin/corvane", false, "", "cdn"},
      {"SNAP without SNAP_NAME", {{"SNAP", "/snap/corvane/12"}, {"SNAP_NAME", "  "}}, "/snap/corvane/12/bin/corvane", false, "", "cdn"},
      {"flatpak id", {{"FLATPAK_ID", "app.corvane.Corvane"}}, "/app/bin/corvane", false, "", "flathub"},
      {"flatpak info file", {}, "/app/bin/corvane", true, "", "flathub"},
      {"appimage", {{"APPIMAGE", "/home/a/Corvane.AppImage"}}, "/tmp/.mount/corvane", false, "", "appimage"},
      {"windows apps folder any case", {}, "C:\\Program Files\\WINDOWSAPPS\\Corvane\\corvane.exe", false, "", "msstore"},
      {"build channel", {}, "/usr/bin/corvane", false, "  AUR ", "aur"},
      {"nothing", {}, "/usr/bin/corvane", false, "", "cdn"},
  };
  for (const auto& c : cases) {
    const auto channel = InstallChannel::detect(
        [&](const QString& name) { return c.environment.value(name); }, QString::fromUtf8(c.executable),
        [&](const QString& path) { return c.flatpakInfo && path == "/.flatpak-info"; }, QString::fromUtf8(c.buildChannel));
    EXPECT_EQ(channel.id(), c.id) << c.name;
  }
}

TEST(InstallChannelTest, FallbackIsADirectDownloadWithoutNameOrCommand) {
  const auto channel = InstallChannel::detect([](const QString&) { return QString(); }, "/nowhere/corvane",
                                              [](const QString&) { return false; }, QString());
  EXPECT_TRUE(channel.isDirectDownload());
  // The name is empty here although displayName gives cdn in the stamp table, because the display
  // name falls back to the id.
  EXPECT_FALSE(channel.name().has_value());
  EXPECT_FALSE(channel.updateCommand().has_value());
  EXPECT_EQ(InstallChannel::forId("snap").name().value_or(""), "Snap Store");
  EXPECT_FALSE(InstallChannel::forId("snap").isDirectDownload());
}

TEST(InstallChannelTest, UnreadableStampIsSkipped) {
  QTemporaryDir dir;
  QFile file(dir.filePath("install_channel"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The two bytes before the space can never occur in UTF-8, so the text cannot be decoded and the
  // whole stamp is given up, although its key is readable.
  file.write("channel=\xff\xfe snap\n");
  // Without closing, the bytes could still sit in the write buffer and the reader would find an
  // empty file.
  file.close();
  EXPECT_FALSE(readInstallChannelStamp(dir.path()).has_value());
}

TEST(InstallChannelTest, CurrentIsDetectedOnceForTheRun) {
  const InstallChannel& first = InstallChannel::current();
  // A fresh detection could now answer appimage, so equality below shows that the first result was
  // kept. The variable stays set for the rest of the process; the tables are not affected because
  // they bring their own lookup.
  qputenv("APPIMAGE", "/tmp/changed.AppImage");
  EXPECT_EQ(InstallChannel::current(), first);
  EXPECT_EQ(isDirectDownloadInstall(), first.isDirectDownload());
}

} // namespace
} // namespace corvane
