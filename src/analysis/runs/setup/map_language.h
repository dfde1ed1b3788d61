#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// The languages a new map can be written in, in the order the language list offers them.
const QStringList& mapLanguageNames();
// The language of a locale name such as "pt_BR.UTF-8": its code (trimmed, lower-cased, cut before
// the first "_", ".", "@" or "-") looked up among the map languages; "English" for any other.
QString languageForLocale(const QString& localeName);
// The name the language list shows for a map language: itself when it is offered, else "English".
QString offeredMapLanguage(const QString& language);
// The caption of the language row and the line under its list.
QString mapLanguageCaption();
QString mapLanguageHint();
// The platform's locale name, read the first time it is asked for and kept from then on.
QString systemLocaleName();

} // namespace corvane
