/*
 * Exercises SettingsFile against real files in a temporary directory: sealed round trips,
 * concurrent updates, damaged files, the locked state, the move from the plain legacy file and
 * failed replaces. The fixture's key slot decides whether the settings can be opened, and several
 * tests share it with a second SettingsFile whose rename function is scripted to fail. Damaged
 * content has to survive under another name, so the tests count the copies as well as reading the
 * settings back. The last test drives replaceFileAtomically alone, with no files at all.
 */
#include "app/log/errors.h"
#include "storage/store/crypto/crypto_errors.h"
#include "storage/store/file_writes.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/session_key_slot.h"
#include "storage/store/session/settings_file.h"
#include "support/await_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  // A missing file and an empty one both give an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A fatal assertion in a helper leaves only the helper; the calling test goes on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() { slot.set(MasterKey(QByteArray(32, '\x07'))); }

  QTemporaryDir dir;
  // Members are built in declaration order, so dir has to stand above files, and slot above
  // settings.
  DataFiles files{dir.path()};
  SessionKeySlot slot;
  SettingsFile settings{slot, [this] { return dir.path(); }};

  void set(const char* key, SettingsMap value) {
    // The references captured here stay valid because the update is awaited before set returns.
    test::awaitTask(settings.updateSettings([&](SettingsMap& map) { map[key] = value; }));
  }
  QStringList unreadableCopies() const {
    return QDir(dir.path()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files, QDir::Name);
  }
  QStringList leftoverTemporaries() const {
    return QDir(dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files);
  }
};

TEST_F(SettingsFileTest, WritesSealedAndReadsBackEveryKey) {
  set("theme_mode", "dark");
  set("ui_text_scale", 1.15);
  const SettingsMap map = settings.readSettings();
  EXPECT_EQ(map["theme_mode"], "dark");
  EXPECT_EQ(map["ui_text_scale"], 1.15);
  const QByteArray stored = fileBytes(files.settings());
  // The key name must not be legible in the stored bytes.
  EXPECT_FALSE(stored.contains("theme_mode"));
  EXPECT_TRUE(leftoverTemporaries().isEmpty());
}

TEST_F(SettingsFileTest, TwoWritersStartedTogetherBothKeepTheirKeys) {
  set("existing", 1);
  // Every first rename of a write meets a busy target, so each write pauses part-way and the
  // second one starts while the first is still waiting.
  bool busy = false;
  SettingsFile slow(slot, [this] { return dir.path(); }, [&](const QString& from, const QString& to) {
    // The flag flips on each call, whichever writer makes it: calls 1 and 3 return EBUSY, calls 2
    // and 4 really rename.
    busy = !busy;
    return busy ? EBUSY : systemRename(from, to);
  });
  auto first = slow.updateSettings([](SettingsMap& map) { map["first"] = "a"; });
  // A QCoro task starts running when it is called, so both updates are under way before either is
  // awaited.
  auto second = slow.updateSettings([](SettingsMap& map) { map["second"] = "b"; });
  test::awaitTask(std::move(second));
  test::awaitTask(std::move(first));
  const SettingsMap map = settings.readSettings();
  // Had the second update read the map before the first was stored, its write would have dropped
  // "first".
  EXPECT_EQ(map["existing"], 1);
  EXPECT_EQ(map["first"], "a");
  EXPECT_EQ(map["second"], "b");
}

TEST_F(SettingsFileTest, UnreadableFileReadsEmptyAndIsKeptAsideBeforeTheNextWrite) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  SessionKeySlot otherSlot;
  otherSlot.set(MasterKey(QByteArray(32, '\x08')));
  // Well formed, but sealed under key 08 while the fixture holds 07, so only the tag check can
  // reject it.
  const QByteArray sealedUnderOtherKey = SecureSettingsCodec(otherSlot).encrypt(SettingsMap{{"theme_mode", "dark"}});
  // 27 bytes are too short for nonce and tag; 28 are just long enough and fail on the tag instead.
  // Both have to be treated as unreadable.
  for (const Case& c : {Case{"27 bytes", QByteArray(27, 'x')}, Case{"28 bytes", QByteArray(28, 'x')},
                        Case{"other key", sealedUnderOtherKey}}) {
    // Clears the previous case's copy, so that the count of one below belongs to this case.
    for (const QString& old : unreadableCopies()) QFile::remove(dir.filePath(old));
    putFile(files.settings(), c.bytes);
    EXPECT_TRUE(settings.readSettings().empty()) << c.name;
    set("theme_mode", "light");
    const QStringList aside = unreadableCopies();
    ASSERT_EQ(aside.size(), 1) << c.name;
    EXPECT_TRUE(aside.first().startsWith("settings.enc.unreadable-")) << aside.first().toStdString();
    EXPECT_EQ(fileBytes(dir.filePath(aside.first())), c.bytes) << c.name;
    // Compares the whole map: the write starts from empty settings and adds only its own key.
    EXPECT_EQ(settings.readSettings(), (SettingsMap{{"theme_mode", "light"}})) << c.name;
  }
}

TEST_F(SettingsFileTest, EveryUnreadableCopyKeepsItsOwnBytesUnderItsOwnName) {
  const QByteArray legacy = "{\"theme_mode\": not json";
  putFile(files.legacySettings(), legacy);
  set("theme_mode", "light");
  // The broken legacy file is moved to a new name, not left to be read again.
  EXPECT_FALSE(QFile::exists(files.legacySettings()));
  // Different letters and lengths let a copy be matched to the file it came from.
  const QByteArray first(30, 'a'), second(40, 'b');
  putFile(files.settings(), first);
  set("theme_mode", "dark");
  putFile(files.settings(), second);
  set("theme_mode", "blue");

  QList<QByteArray> kept;
  for (const QString& name : unreadableCopies()) kept << fileBytes(dir.filePath(name));
  // One legacy copy and two of settings.enc. The latter two are made in quick succession, so a
  // repeated name would leave fewer than three.
  EXPECT_EQ(kept.size(), 3);
  EXPECT_TRUE(kept.contains(legacy));
  EXPECT_TRUE(kept.contains(first));
  EXPECT_TRUE(kept.contains(second));
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::Files).size(), 1);
  EXPECT_EQ(settings.readSettings()["theme_mode"], "blue");
}

TEST_F(SettingsFileTest, LockedReadsEmptyAndWritesAreRefused) {
  set("theme_mode", "dark");
  slot.forget();
  EXPECT_TRUE(settings.readSettings().empty());
  // The stored settings can't be read without the key, so a write now would lose them; it is
  // refused instead.
  EXPECT_THROW(set("theme_mode", "light"), SettingsLockedException);
  slot.set(MasterKey(QByteArray(32, '\x07')));
  EXPECT_EQ(settings.readSettings()["theme_mode"], "dark");
  // A missing key is not damage: the file stays in place and opens again once the same key is
  // back.
  EXPECT_TRUE(unreadableCopies().isEmpty());
}

TEST_F(SettingsFileTest, LegacyPlainFileIsReadUntilTheFirstSealedWrite) {
  putFile(files.legacySettings(), R"({"theme_mode":"dark","ai_api_key":"sk-1"})");
  EXPECT_EQ(settings.readSettings()["theme_mode"], "dark");
  set("ui_text_scale", 2);
  // The sealed write carries the old keys over and removes the plain file, which would otherwise
  // leave the settings legible.
  EXPECT_FALSE(QFile::exists(files.legacySettings()));
  const SettingsMap map = settings.readSettings();
  EXPECT_EQ(map["theme_mode"], "dark");
  EXPECT_EQ(map["ui_text_scale"], 2);
}

TEST_F(SettingsFileTest, AFailedReplaceKeepsThePreviousFileAndReachesTheCaller) {
  set("theme_mode", "dark");
  const QByteArray before = fileBytes(files.settings());
  // EACCES is not a busy target, so it fails without waiting.
  SettingsFile failing(slot, [this] { return dir.path(); }, [](const QString&, const QString&) { return EACCES; });
  EXPECT_THROW(test::awaitTask(failing.updateSettings([](SettingsMap& map) { map["theme_mode"] = "light"; })),
               FileSystemException);
  EXPECT_EQ(fileBytes(files.settings()), before);
  EXPECT_TRUE(leftoverTemporaries().isEmpty());
}

TEST(ReplaceFileAtomically, RetriesOnlyABusyTargetAndOnlyUntilTheDeadline) {
  int tries = 0;
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(test::awaitTask(replaceFileAtomically(QStringLiteral("a"), QStringLiteral("b"),
                                                     [&](const QString&, const QString&) { return ++tries, EBUSY; })),
               FileSystemException);
  EXPECT_GE(clock.elapsed(), 2000);
  // 5, 10, 20, 40 and 80 ms, then 160 ms for every further try until 2 s have passed.
  EXPECT_GE(tries, 12);
  // With exact timers the sixth try comes at 155 ms and the seventeenth at 1915 ms, so about 18
  // fit. The lower bound leaves room for timers that fire late.
  EXPECT_LE(tries, 20);

  tries = 0;
  EXPECT_THROW(test::awaitTask(replaceFileAtomically(QStringLiteral("a"), QStringLiteral("b"),
                                                     [&](const QString&, const QString&) { return ++tries, EXDEV; })),
               FileSystemException);
  // Waiting can't cure a rename across file systems, so the first EXDEV is final.
  EXPECT_EQ(tries, 1);

  tries = 0;
  // Tries 1 and 2 return EBUSY and try 3 returns 0, which counts as success.
  test::awaitTask(replaceFileAtomically(QStringLiteral("a"), QStringLiteral("b"),
                                        [&](const QString&, const QString&) { return ++tries < 3 ? EBUSY : 0; }));
  EXPECT_EQ(tries, 3);
}

} // namespace
} // namespace corvane
