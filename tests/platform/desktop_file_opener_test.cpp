#include "platform/local_file_opener.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A file manager on the test's bus that records what it was asked to show.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QList<QStringList> calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
  }

 public slots:
  void ShowItems(const QStringList& uris, const QString& startupId) {
    Q_UNUSED(startupId);
    QMutexLocker lock(&mutex_);
    calls_.append(uris);
  }

 private:
  mutable QMutex mutex_;
  QList<QStringList> calls_;
};

// A bus of the test's own, with no service files, so no call can start a real program. Its socket
// goes straight under /tmp: the test's own temporary folders are too deep for a socket path.
class PrivateBus {
 public:
  PrivateBus() {
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    file.close();
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000)) address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished(5000);
  }

  bool ready() const { return !address_.isEmpty(); }

  QDBusConnection connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

class DesktopFileOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.ready()) << "dbus-daemon did not start";
    file_ = QDir(dir_.path()).filePath(QStringLiteral("run me.sh"));
    QFile touch(file_);
    ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
  }

  DesktopFileOpener::FolderHandler recordingFolderHandler() {
    return [this](const QString& folder) {
      folders_ << folder;
      return true;
    };
  }

  PrivateBus bus_;
  QTemporaryDir dir_;
  QString file_;
  QStringList folders_;
};

TEST_F(DesktopFileOpenerTest, TheFileManagerIsAskedToSelectTheFile) {
  // The file manager answers from its own thread, as another process would while this one waits.
  QThread managerThread;
  managerThread.start();
  FakeFileManager manager;
  manager.moveToThread(&managerThread);
  QDBusConnection service = bus_.connect(QStringLiteral("file-manager"));
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1"))) << service.lastError().message().toStdString();
  ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                     QDBusConnection::ExportAllSlots));

  DesktopFileOpener opener(bus_.connect(QStringLiteral("opener")), recordingFolderHandler());
  EXPECT_TRUE(opener.reveal(file_));
  managerThread.quit();
  managerThread.wait();
  service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));

  const QString uri = QUrl::fromLocalFile(QFileInfo(file_).absoluteFilePath()).toString(QUrl::FullyEncoded);
  EXPECT_EQ(manager.calls(), QList<QStringList>{QStringList{uri}});
  EXPECT_TRUE(uri.contains(QStringLiteral("run%20me.sh")));
  EXPECT_TRUE(folders_.isEmpty());
}

TEST_F(DesktopFileOpenerTest, WithoutAFileManagerTheFolderIsOpened) {
  DesktopFileOpener opener(bus_.connect(QStringLiteral("opener")), recordingFolderHandler());
  EXPECT_TRUE(opener.reveal(file_));
  EXPECT_EQ(folders_, QStringList{QFileInfo(file_).absolutePath()});

  DesktopFileOpener unconnected(QDBusConnection(QStringLiteral("no-such-bus")), recordingFolderHandler());
  EXPECT_TRUE(unconnected.reveal(file_));
  EXPECT_EQ(folders_.size(), 2);
}

TEST_F(DesktopFileOpenerTest, NothingIsShownOfAMissingFile) {
  DesktopFileOpener opener(bus_.connect(QStringLiteral("opener")), recordingFolderHandler());
  EXPECT_FALSE(opener.reveal(file_ + QStringLiteral(".gone")));
  EXPECT_TRUE(folders_.isEmpty());
}

} // namespace
} // namespace corvane

#include "desktop_file_opener_test.moc"
