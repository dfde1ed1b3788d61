/*
 * Keeps the table of languages for maps and matches locale names and stored choices against it.
 * Both lookups fall back to the table's first entry, so an unknown input still yields a name the
 * list offers.
 */
#include "analysis/runs/setup/map_language.h"

#include <QLocale>

#include <array>
#include <utility>

namespace corvane {
namespace {

// English must stay first, because the fallbacks take the first name. The size has to match the
// rows: too small fails to compile, too large leaves null entries at the end.
constexpr std::array<std::pair<const char*, const char*>, 22> kLanguages{{
    {"en", "English"},    {"ar", "Arabic"},     {"zh", "Chinese"},  {"cs", "Czech"},   {"nl", "Dutch"},
    {"fr", "French"},     {"de", "German"},     {"el", "Greek"},    {"he", "Hebrew"},  {"hi", "Hindi"},
    {"id", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"}, {"ko", "Korean"},  {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ru", "Russian"},    {"es", "Spanish"},  {"sv", "Swedish"}, {"tr", "Turkish"},
    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
}};

// The earliest separator wins, whichever it is. "pt_BR.UTF-8" becomes "pt_br.utf-8", with "_" at 2
// and "." at 5, so the first two characters remain; without a separator the whole name is the
// code.
QString languageCode(const QString& localeName) {
  const QString name = localeName.trimmed().toLower();
  qsizetype end = name.size();
  for (const QChar separator : {u'_', u'.', u'@', u'-'}) {
    const qsizetype at = name.indexOf(separator);
    if (at >= 0 && at < end) end = at;
  }
  return name.left(end);
}

} // namespace

const QStringList& mapLanguageNames() {
  // Built once on first use, so the returned reference stays valid for later callers.
  static const QStringList names = [] {
    QStringList list;
    for (const auto& [code, name] : kLanguages) list << QString::fromLatin1(name);
    return list;
  }();
  return names;
}

QString languageForLocale(const QString& localeName) {
  const QString code = languageCode(localeName);
  for (const auto& [tableCode, name] : kLanguages)
    if (code == QLatin1String(tableCode)) return QString::fromLatin1(name);
  return mapLanguageNames().first();
}

QString offeredMapLanguage(const QString& language) {
  return mapLanguageNames().contains(language) ? language : mapLanguageNames().first();
}

QString mapLanguageCaption() { return QStringLiteral("Map language"); }

QString mapLanguageHint() {
  return QStringLiteral("What the map is written in. Names from the code are kept as they are spelled there.");
}

QString systemLocaleName() {
  static const QString name = QLocale::system().name();
  return name;
}

} // namespace corvane
