#pragma once

#include <QString>

namespace corvane {

// How a cited project file may be shown: opened with its default application, or in its folder.
// Extensions are lower-cased, as `fileExtension` gives them.

// Extensions whose default application would run the file instead of showing it.
bool isRunnableExtension(const QString& extension);
// Every language-table extension that is not runnable, and a few plain-text formats besides.
bool opensDirectly(const QString& extension);
// A path segment naming a bundle folder (an application, a framework, a document package), shown
// instead of a file inside it: a bundle extension, or a GUID in braces after a dot.
bool isBundleName(const QString& segment);
// A relative path that cannot be joined to a folder: it names a drive, or holds a control character.
bool startsWithDriveLetter(const QString& path);
bool hasControlCharacter(const QString& path);
// `a` and `b` joined by one separator: none is added when `a` already ends with it.
QString joinWithSeparator(const QString& a, const QString& b, const QString& separator);

} // namespace corvane
