/*
 * Pins down the table of map languages and how a locale name is turned into one of its entries.
 * languageForLocale always answers with a name from the list in these cases, falling back to
 * English, while offeredMapLanguage does the same for a language name instead of a locale.
 */
#include "analysis/runs/setup/map_language.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The two lists are parallel: codes[i] belongs to names[i]. A new language has to be added to both
// at the same position, which the order of mapLanguageNames() dictates.
TEST(MapLanguageTest, EveryLanguageCodeOfTheTableNamesItsLanguageInListOrder) {
  const QStringList codes{"en", "ar", "zh", "cs", "nl", "fr", "de", "el", "he", "hi", "id",
                          "it", "ja", "ko", "pl", "pt", "ru", "es", "sv", "tr", "uk", "vi"};
  const QStringList names{"English", "Arabic",  "Chinese",  "Czech",   "Dutch",      "French",
                          "German",  "Greek",   "Hebrew",   "Hindi",   "Indonesian", "Italian",
                          "Japanese", "Korean", "Polish",   "Portuguese", "Russian", "Spanish",
                          "Swedish", "Turkish", "Ukrainian", "Vietnamese"};
  // A fatal check, because the loop below indexes names by the positions of codes.
  ASSERT_EQ(mapLanguageNames(), names);
  for (qsizetype i = 0; i < codes.size(); ++i) EXPECT_EQ(languageForLocale(codes[i]), names[i]) << codes[i].toStdString();
}

TEST(MapLanguageTest, ALocaleNameGivesTheLanguageOfItsCodeAndEnglishOtherwise) {
  // The code is what stands before the first separator, be it an underscore, hyphen, dot or at
  // sign: "zh_Hant_TW" gives "zh" and so Chinese, while "deu_DE" gives "deu", which matches
  // nothing and ends as English.
  const std::vector<std::pair<QString, QString>> cases{
      {"pt_BR.UTF-8", "Portuguese"},
      {"pt-BR", "Portuguese"},
      {"de_DE", "German"},
      {"fr.UTF-8", "French"},
      {"uk@euro", "Ukrainian"},
      {"zh_Hant_TW", "Chinese"},
      {"  SV_se  ", "Swedish"},   // trimmed and lower-cased first
      {"ES", "Spanish"},
      {"ja-JP@calendar=japanese", "Japanese"},
      {"C", "English"},
      {"POSIX", "English"},
      {"C.UTF-8", "English"},
      {"", "English"},
      {"_DE", "English"},         // no code before the separator
      {"iw_IL", "English"},       // the old Hebrew code is not in the table
      {"sr@latin", "English"},
      {"deu_DE", "English"},      // a three-letter code is not its two-letter one
      {"en_GB", "English"},
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(languageForLocale(locale), language) << locale.toStdString();
}

TEST(MapLanguageTest, TheListShowsEnglishForALanguageItDoesNotOffer) {
  EXPECT_EQ(offeredMapLanguage("Dutch"), "Dutch");
  EXPECT_EQ(offeredMapLanguage("Klingon"), "English");
  // Names are matched with their exact case, unlike locale codes, where "ES" still finds Spanish.
  EXPECT_EQ(offeredMapLanguage("dutch"), "English");
  EXPECT_EQ(offeredMapLanguage(""), "English");
  EXPECT_EQ(mapLanguageCaption(), "Map language");
  EXPECT_EQ(mapLanguageHint(), "What the map is written in. Names from the code are kept as they are spelled there.");
}

TEST(MapLanguageTest, TheSystemLocaleNameIsReadOnceAndGivesAnOfferedLanguage) {
  const QString first = systemLocaleName();
  EXPECT_EQ(systemLocaleName(), first);
  // Holds on whatever machine runs the test, since an unknown locale ends as English, which is
  // itself in the list.
  EXPECT_TRUE(mapLanguageNames().contains(languageForLocale(first)));
}

} // namespace
} // namespace corvane
