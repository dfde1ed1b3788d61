#pragma once

#include <QString>

#include <re2/re2.h>

#include <memory>

namespace corvane {

// The glob as a pattern over a file name, or over a whole relative path when it holds "/":
// "*.{ts,tsx}" gives "^[^/]*\.(?:ts|tsx)$".
QString globToRegExp(const QString& glob);

// Case-sensitive when an uppercase letter is left once every backslash and the character after it
// are taken out: "Foo" is, "\Sfoo" is not.
bool searchIsCaseSensitive(const QString& pattern);

// A model's pattern compiled with RE2, which runs in time linear in the line: nothing planted in
// a repository can make one search backtrack for ever. None for what RE2 refuses (backreferences,
// lookaround) and for what does not parse.
std::unique_ptr<const RE2> compileSearchPattern(const QString& pattern);
// The glob's pattern, ignoring case; none when it does not compile.
std::unique_ptr<const RE2> compileGlob(const QString& glob);

} // namespace corvane
