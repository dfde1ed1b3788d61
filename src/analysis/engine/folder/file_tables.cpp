/*
 * Sorts files and path segments by fixed sets of extensions and a few character tests, without
 * looking at the disk. opensDirectly combines the two extension sets here with the language table,
 * while isBundleName works on a whole segment and takes the extension from it itself. The set
 * lookups are exact, so an extension has to arrive lower-cased and without its dot.
 */
#include "analysis/engine/folder/file_tables.h"

#include "analysis/engine/folder/language_table.h"
#include "analysis/engine/folder/sandbox_limits.h"

#include <QSet>

#include <algorithm>

namespace corvane {
namespace {

// These extensions are in the language table too, and being listed here is what makes
// opensDirectly turn them down: "py" opens directly, "pyw" does not.
const QSet<QString> kRunnableExtensions{"sh",   "bash",  "zsh",  "ksh", "fish", "bat", "cmd", "ps1",    "psm1", "psd1",
                                        "html", "htm",   "xhtml", "svg", "xml", "pyw", "ipynb", "pl",    "pm",   "tcl",
                                        "vbs",  "fsx",   "jl",   "rkt", "groovy", "gvy", "ahk", "au3", "applescript"};

// None of these is in the language table. opensDirectly looks here first, so an extension added to
// both this set and the runnable one would open directly.
const QSet<QString> kPlainTextExtensions{"markdown", "rst", "adoc", "ini", "cfg", "conf", "properties", "lock", "gradle"};

const QSet<QString> kBundleExtensions{
    "action",      "aplibrary",   "app",          "appdownload",   "appex",      "band",       "bundle",
    "dsym",        "dext",        "docset",       "download",      "imovielibrary", "kext",   "key",
    "mdimporter",  "menu",        "mpkg",         "musiclibrary",  "nib",        "numbers",    "osax",
    "pages",       "photoslibrary", "pkg",        "playground",    "plugin",     "prefpane",   "qlgenerator",
    "rtfd",        "saver",       "scptd",        "service",       "slidesaver", "sparsebundle", "storyboardc",
    "systemextension", "tvlibrary", "wdgt",       "workflow",      "xcarchive",  "xcdatamodeld", "xcodeproj",
    "xctest",      "xcworkspace", "xpc",          "framework",     "component",  "colorpicker", "vst",
    "vst3",        "driver",      "fcpbundle",    "logicx",        "garageband", "mailbundle", "safariextension",
    "xcframework", "instrpkg",    "qlplugin"};

bool isHexDigitOrDash(QChar c) {
  return c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// ".{…}" at the end, with at least one hex digit or dash inside the braces.
bool endsWithBracedGuid(const QString& segment) {
  if (!segment.endsWith(u'}')) return false;
  const qsizetype open = segment.lastIndexOf(u'{');
  // The brace needs a dot before it and at least one character inside. For "a.{}" open is 2 and
  // the size 4, so 4 > 3 refuses it; "a.{1}" has size 5 and passes.
  if (open < 1 || segment[open - 1] != u'.' || open + 2 > segment.size() - 1) return false;
  const QStringView inside = QStringView(segment).sliced(open + 1, segment.size() - open - 2);
  return std::all_of(inside.begin(), inside.end(), isHexDigitOrDash);
}

} // namespace

bool isRunnableExtension(const QString& extension) { return kRunnableExtensions.contains(extension); }

bool opensDirectly(const QString& extension) {
  if (kPlainTextExtensions.contains(extension)) return true;
  return isLanguageTableExtension(extension) && !isRunnableExtension(extension);
}

bool isBundleName(const QString& segment) {
  if (endsWithBracedGuid(segment)) return true;
  const QString extension = fileExtension(segment);
  return !extension.isEmpty() && kBundleExtensions.contains(extension);
}

bool startsWithDriveLetter(const QString& path) {
  // No slash is needed after the colon: "C:notes" counts as well as "C:/notes". The size test
  // comes first because it guards both index reads.
  return path.size() >= 2 && path[1] == u':' && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

bool hasControlCharacter(const QString& path) {
  // Covers NUL, tab and line breaks, which all lie below the space character.
  return std::any_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 0x20; });
}

QString joinWithSeparator(const QString& a, const QString& b, const QString& separator) {
  // A root that is itself the separator stays single: "/" and "src" give "/src". An empty `a`
  // gives a leading separator.
  return a.endsWith(separator) ? a + b : a + separator + b;
}

} // namespace corvane
