#pragma once

#include <QString>

namespace corvane {

struct LanguageInfo {
  QString name;
  bool source = false;
};

// The language of a lower-cased file extension; "Other", not source, for one the table lacks.
LanguageInfo languageOfExtension(const QString& extension);
bool isLanguageTableExtension(const QString& extension);
// Whether the table marks the language of that name as source code.
bool isSourceLanguage(const QString& name);
// How many extensions the table knows, and in how many languages.
int languageTableExtensions();
int languageTableLanguages();

} // namespace corvane
