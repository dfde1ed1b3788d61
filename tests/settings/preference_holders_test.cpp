#include "platform/qsettings_plain_preferences.h"
#include "settings/article_data_settings_notifier.h"
#include "settings/data_directory_setting.h"
#include "settings/map_sort_notifier.h"
#include "settings/text_scale_notifier.h"
#include "settings/theme_mode_notifier.h"
#include "settings/topic_usage_notifier.h"
#include "settings/tracked_settings.h"
#include "storage/store/session/session_key_slot.h"
#include "support/await_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

class PreferenceHoldersTest : public ::testing::Test {
 protected:
  PreferenceHoldersTest() { keys.set(MasterKey(QByteArray(32, '\x05'))); }

  void store(SettingsMap map) { test::awaitTask(file.writeSettings(std::move(map))); }

  QTemporaryDir dir;
  SessionKeySlot keys;
  SettingsFile file{keys, [this] { return dir.path(); }};
  TrackedSettings settings{file};
};

TEST_F(PreferenceHoldersTest, ThemeModeTakesOnlyExactNames) {
  struct Case {
    SettingsMap stored;
    ThemeMode expected;
  };
  for (const Case& c : {Case{"dark", ThemeMode::dark}, Case{"light", ThemeMode::light}, Case{"Dark", ThemeMode::system},
                        Case{5, ThemeMode::system}}) {
    store({{"theme_mode", c.stored}});
    ThemeModeNotifier theme(settings);
    std::vector<ThemeMode> published;
    QObject::connect(&theme, &ThemeModeNotifier::changed, [&](ThemeMode mode) { published.push_back(mode); });
    EXPECT_EQ(theme.value(), ThemeMode::system);
    test::awaitTask(theme.load());
    EXPECT_EQ(theme.value(), c.expected) << c.stored.dump();
    EXPECT_EQ(published.size(), c.stored.is_string() ? 1u : 0u);
  }
}

TEST_F(PreferenceHoldersTest, AChosenValueIsNotOverwrittenByALaterLoad) {
  store({{"theme_mode", "light"}, {"ui_text_scale", 2}});
  ThemeModeNotifier theme(settings);
  test::awaitTask(theme.setMode(ThemeMode::dark));
  test::awaitTask(theme.load());
  EXPECT_EQ(theme.value(), ThemeMode::dark);

  TextScaleNotifier scale(settings);
  test::awaitTask(scale.load());
  EXPECT_EQ(scale.value(), 2.0);  // not one of the offered factors, taken as stored
}

TEST_F(PreferenceHoldersTest, WritesKeepEveryOtherKey) {
  store({{"ai_provider_id", "openai"}, {"ai_model", "m"}, {"library_map_sort", "nameAsc"}});
  TextScaleNotifier scale(settings);
  test::awaitTask(scale.setScale(1.3));
  MapSortNotifier sort(settings);
  test::awaitTask(sort.setSort(MapSort::nameDesc));
  const SettingsMap map = file.readSettings();
  EXPECT_EQ(map["ai_provider_id"], "openai");
  EXPECT_EQ(map["ai_model"], "m");
  EXPECT_EQ(map["ui_text_scale"], 1.3);
  EXPECT_EQ(map["library_map_sort"], "nameDesc");
  EXPECT_EQ(settings.pendingCount(), 0);
}

TEST_F(PreferenceHoldersTest, MapSortMatchesNamesExactly) {
  store({{"library_map_sort", "NameAsc"}});
  MapSortNotifier sort(settings);
  test::awaitTask(sort.load());
  EXPECT_EQ(sort.value(), MapSort::lastOpened);
  store({{"library_map_sort", "lastChanged"}});
  test::awaitTask(sort.load());
  EXPECT_EQ(sort.value(), MapSort::lastChanged);
}

TEST_F(PreferenceHoldersTest, ArticleDataTakesWholeNumbersAndSparesLocalChanges) {
  std::vector<qint64> appliedCaps;
  int recounts = 0;
  ArticleDataSettingsNotifier articles(settings, {[&](qint64 cap) { appliedCaps.push_back(cap); }, [&] { ++recounts; }});
  store({{"paperwick_cap_bytes", 1.5}, {"paperwick_enabled", false}});
  test::awaitTask(articles.load());
  EXPECT_EQ(articles.value().capBytes, 524288000);
  EXPECT_FALSE(articles.value().enabled);

  store({{"paperwick_cap_bytes", 1048576}, {"paperwick_ever_used", true}});
  test::awaitTask(articles.load());
  EXPECT_EQ(articles.value().capBytes, 1048576);
  EXPECT_TRUE(articles.value().everUsed);
  EXPECT_EQ(appliedCaps.back(), 1048576);
  EXPECT_EQ(recounts, 2);

  test::awaitTask(articles.setEnabled(true));
  EXPECT_EQ(file.readSettings()["paperwick_enabled"], true);
}

TEST_F(PreferenceHoldersTest, TopicUsageSkipsEntriesOfTheWrongKind) {
  store({{"paperwick_topic_hits", {{"physics", 3}, {"maths", 1.5}, {"biology", "2"}}},
         {"paperwick_pinned", SettingsMap::array({"physics", 4, "chemistry"})}});
  TopicUsageNotifier topics(settings);
  test::awaitTask(topics.load());
  EXPECT_EQ(topics.value().counts, (QMap<QString, qint64>{{QStringLiteral("physics"), 3}}));
  EXPECT_EQ(topics.value().pinned, (QSet<QString>{QStringLiteral("physics"), QStringLiteral("chemistry")}));
}

TEST_F(PreferenceHoldersTest, LockedReadsKeepDefaultsAndWritesFailAfterPublishing) {
  store({{"theme_mode", "dark"}});
  keys.forget();
  ThemeModeNotifier theme(settings);
  test::awaitTask(theme.load());
  EXPECT_EQ(theme.value(), ThemeMode::system);
  EXPECT_THROW(test::awaitTask(theme.setMode(ThemeMode::light)), SettingsLockedException);
  EXPECT_EQ(theme.value(), ThemeMode::light);
  EXPECT_EQ(settings.pendingCount(), 0);
}

TEST(DataDirectorySettingTest, PublishesTheDefaultThenThePreference) {
  QTemporaryDir dir;
  QSettingsPlainPreferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
  DataDirectorySetting setting(preferences);
  QStringList published;
  QObject::connect(&setting, &DataDirectorySetting::changed, [&](const QString& value) { published << value; });
  setting.build();
  EXPECT_EQ(published, (QStringList{QString(), QString()}));
  ASSERT_TRUE(preferences.writeString(QStringLiteral("data_dir"), QStringLiteral("/srv/maps")));
  setting.build();
  EXPECT_EQ(setting.value(), QStringLiteral("/srv/maps"));
}

} // namespace
} // namespace corvane
