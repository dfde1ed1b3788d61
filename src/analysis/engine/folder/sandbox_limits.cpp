/*
 * Holds the fixed name lists and default limits, and answers whether a folder name, extension or
 * file name is on one of the lists. Names are lower-cased before each lookup, and the lookup
 * tables are built on first use and shared from then on.
 */
#include "analysis/engine/folder/sandbox_limits.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QSet>

namespace corvane {
namespace {

// Entries must be lower case, because isIgnoredFolderName lowers only the name it is asked about;
// an entry with a capital would never match.
const QStringList kIgnoredFolders{
    ".git", ".hg", ".svn", "node_modules", "build", "dist", "out", "target", "coverage", ".dart_tool", ".gradle",
    ".idea", ".vscode", ".next", ".nuxt", ".cache", "__pycache__", ".venv", "venv", ".pytest_cache", ".mypy_cache",
    "pods", "deriveddata", ".ssh", ".gnupg", ".aws", ".azure", ".kube", ".terraform", ".vagrant", ".password-store",
    ".secrets"};

// Written without a dot and matched against the text after the last one, so "gz" also covers
// "a.tar.gz".
const QStringList kBinaryExtensions{
    "png", "jpg", "jpeg", "gif", "webp", "ico", "bmp", "tif", "tiff", "heic", "psd", "pdf", "zip", "gz",
    "tgz", "bz2", "xz", "7z", "rar", "tar", "jar", "war", "aar", "class", "o", "a", "so", "dll", "dylib",
    "lib", "exe", "bin", "dat", "obj", "pdb", "db", "sqlite", "sqlite3", "mp3", "mp4", "mov", "avi", "mkv",
    "wav", "ogg", "flac", "ttf", "otf", "woff", "woff2", "eot", "pyc", "pyo", "wasm", "onnx", "gguf", "apk",
    "aab", "deb", "rpm", "dmg", "iso", "msi", "snap", "keystore", "jks"};

const QSet<QString> kProjectFileNames{
    "pubspec.yaml", "package.json", "cargo.toml", "go.mod", "pom.xml", "build.gradle", "build.gradle.kts",
    "settings.gradle", "settings.gradle.kts", "cmakelists.txt", "makefile", "requirements.txt", "pyproject.toml",
    "setup.py", "gemfile", "composer.json", "dockerfile", "docker-compose.yml", "docker-compose.yaml",
    "tsconfig.json", "mix.exs", "package.swift", "podfile", "build.sbt", "deno.json", "project.clj"};

const QStringList kProjectFileSuffixes{".csproj", ".sln", ".gemspec", ".podspec"};

const QSet<QString>& ignoredFolderSet() {
  static const QSet<QString> set(kIgnoredFolders.begin(), kIgnoredFolders.end());
  return set;
}

// Lower-cased and sorted, so that an extension is looked up without a copy of it: every entry of a
// listing is checked.
const std::vector<std::u16string>& binaryExtensionsSorted() {
  static const std::vector<std::u16string> sorted = [] {
    std::vector<std::u16string> list;
    for (const QString& extension : kBinaryExtensions) list.push_back(extension.toLower().toStdU16String());
    std::sort(list.begin(), list.end());
    return list;
  }();
  return sorted;
}

} // namespace

const SandboxLimits& sandboxLimits() {
  // Fields not named here keep the defaults of the struct.
  static const SandboxLimits limits{.ignoredFolders = kIgnoredFolders, .binaryExtensions = kBinaryExtensions};
  return limits;
}

bool isIgnoredFolderName(const QString& name) { return ignoredFolderSet().contains(name.toLower()); }

QString fileExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // Covers both no dot (-1) and a leading dot (0): ".gitignore" has no extension, while "a.tar.gz"
  // gives "gz".
  if (dot <= 0) return {};
  return name.mid(dot + 1).toLower();
}

bool hasBinaryExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0 || dot + 1 == name.size()) return false;
  // An ASCII extension is lower-cased on the stack; any other takes the long way.
  constexpr qsizetype kLongest = 15;
  const QStringView extension = QStringView(name).sliced(dot + 1);
  char16_t lowered[kLongest];
  std::u16string_view wanted;
  QString longWay;
  // The length test keeps the loop below inside the buffer. ASCII is required because lower-casing
  // other text can change its number of code units, which a unit-by-unit loop cannot express.
  const bool ascii = extension.size() <= kLongest && std::all_of(extension.begin(), extension.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) {
    for (qsizetype i = 0; i < extension.size(); ++i) lowered[i] = extension[i].toLower().unicode();
    wanted = std::u16string_view(lowered, size_t(extension.size()));
  } else {
    // `longWay` is declared outside this branch because `wanted` only points into it and is still
    // read by the search below.
    longWay = extension.toString().toLower();
    wanted = std::u16string_view(reinterpret_cast<const char16_t*>(longWay.utf16()), size_t(longWay.size()));
  }
  const std::vector<std::u16string>& sorted = binaryExtensionsSorted();
  // std::less<> compares the stored strings with the view directly, without building a string for
  // each lookup.
  return std::binary_search(sorted.begin(), sorted.end(), wanted, std::less<>());
}

bool isProjectFile(const QString& name) {
  const QString lower = name.toLower();
  if (kProjectFileNames.contains(lower)) return true;
  // Suffixes cover files whose first part varies: "App.csproj" is lowered to "app.csproj" and
  // matches ".csproj".
  for (const QString& suffix : kProjectFileSuffixes)
    if (lower.endsWith(suffix)) return true;
  return false;
}

} // namespace corvane
