/*
 * Maps file extensions to languages from one hand-written table, the single source for everything
 * here. Two lookups are derived from it, a hash by extension and a set of the names marked as
 * source, so a language is added or changed in the table alone. Table, hash and set are
 * function-local statics: each is built on first use, which C++ makes safe across threads, and is
 * only read afterwards.
 */
#include "analysis/engine/folder/language_table.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace corvane {
namespace {

// One language with its extensions. The name doubles as the key of isSourceLanguage, so rows that
// share a name would share one answer there.
struct LanguageRow {
  const char* name;
  // False for data and prose formats, which are then known to the table without counting as source
  // code.
  bool source;
  // Lower-case and without the dot, because lookups compare exactly.
  QStringList extensions;
};

const std::vector<LanguageRow>& rows() {
  static const std::vector<LanguageRow> table{
    {"Dart", true, {"dart"}},
    {"Python", true, {"py", "pyw", "pyi", "pyx"}},
    {"Jupyter Notebook", true, {"ipynb"}},
    {"JavaScript", true, {"js", "mjs", "cjs", "jsx"}},
    {"TypeScript", true, {"ts", "tsx", "mts", "cts"}},
    {"CoffeeScript", true, {"coffee"}},
    {"Java", true, {"java"}},
    {"JSP", true, {"jsp"}},
    {"Kotlin", true, {"kt", "kts"}},
    {"Scala", true, {"scala"}},
    {"Groovy", true, {"groovy", "gvy"}},
    {"Clojure", true, {"clj", "cljs", "cljc"}},
    {"Swift", true, {"swift"}},
    {"Objective-C", true, {"m", "mm"}},
    {"C", true, {"c"}},
    {"C++", true, {"cc", "cpp", "cxx", "inl", "ino", "cu"}},
    {"C/C++ header", true, {"h", "hpp", "hh", "hxx"}},
    {"C#", true, {"cs"}},
    {"Razor", true, {"cshtml", "razor"}},
    {"ASP.NET", true, {"aspx", "ascx"}},
    {"F#", true, {"fs", "fsi", "fsx"}},
    {"Visual Basic", true, {"vb", "bas", "vbs"}},
    {"Pascal", true, {"pas", "pp", "dpr", "dpk", "lpr"}},
    {"Go", true, {"go"}},
    {"Rust", true, {"rs"}},
    {"Zig", true, {"zig"}},
    {"Nim", true, {"nim"}},
    {"Crystal", true, {"cr"}},
    {"Ruby", true, {"rb"}},
    {"PHP", true, {"php"}},
    {"Perl", true, {"pl", "pm"}},
    {"Lua", true, {"lua"}},
    {"R", true, {"r"}},
    {"Julia", true, {"jl"}},
    {"Fortran", true, {"f", "for", "f77", "f90", "f95", "f03", "f08"}},
    {"COBOL", true, {"cob", "cbl", "cpy"}},
    {"Ada", true, {"adb", "ads"}},
    {"Assembly", true, {"asm", "s"}},
    {"Haskell", true, {"hs", "lhs"}},
    {"OCaml", true, {"ml", "mli"}},
    {"Elm", true, {"elm"}},
    {"Elixir", true, {"ex", "exs"}},
    {"Erlang", true, {"erl", "hrl"}},
    {"Lisp", true, {"lisp", "lsp"}},
    {"Emacs Lisp", true, {"el"}},
    {"Scheme", true, {"scm"}},
    {"Racket", true, {"rkt"}},
    {"Solidity", true, {"sol"}},
    {"Verilog", true, {"v", "sv", "svh"}},
    {"VHDL", true, {"vhdl"}},
    {"Shader", true, {"glsl", "vert", "frag", "hlsl", "wgsl", "metal"}},
    {"GDScript", true, {"gd"}},
    {"Haxe", true, {"hx"}},
    {"ActionScript", true, {"as"}},
    {"Shell", true, {"sh", "bash", "zsh", "ksh", "fish"}},
    {"Batch", true, {"bat", "cmd"}},
    {"PowerShell", true, {"ps1", "psm1", "psd1"}},
    {"AutoHotkey", true, {"ahk"}},
    {"AutoIt", true, {"au3"}},
    {"AppleScript", true, {"applescript"}},
    {"Tcl", true, {"tcl"}},
    {"Awk", true, {"awk"}},
    {"SQL", true, {"sql", "pls", "pks", "pkb"}},
    {"HTML", true, {"html", "htm", "xhtml"}},
    {"CSS", true, {"css", "scss", "sass", "less"}},
    {"Vue", true, {"vue"}},
    {"Svelte", true, {"svelte"}},
    {"Astro", true, {"astro"}},
    {"Protocol Buffers", true, {"proto"}},
    {"GraphQL", true, {"graphql", "gql"}},
    {"Terraform", true, {"tf"}},
    {"HCL", true, {"hcl"}},
    {"Nix", true, {"nix"}},
    {"CMake", true, {"cmake"}},
    {"Make", true, {"mk"}},
    {"JSON", false, {"json"}},
    {"YAML", false, {"yaml", "yml"}},
    {"TOML", false, {"toml"}},
    {"XML", false, {"xml"}},
    {"Markdown", false, {"md"}},
    {"Text", false, {"txt"}},
    {"SVG", false, {"svg"}},
  };
  return table;
}

// The table turned round, from extension to language, so that a lookup does not walk the rows.
// "pyw" leads to Python as source, "json" to JSON as not source.
const QHash<QString, LanguageInfo>& byExtension() {
  static const QHash<QString, LanguageInfo> index = [] {
    QHash<QString, LanguageInfo> built;
    // Inserting replaces an earlier entry, so an extension listed in two rows would belong to the
    // later one. Row order has no other effect on the lookups.
    for (const LanguageRow& row : rows())
      for (const QString& extension : row.extensions) built.insert(extension, {QString::fromUtf8(row.name), row.source});
    return built;
  }();
  return index;
}

} // namespace

LanguageInfo languageOfExtension(const QString& extension) {
  // The fallback is a real name, not an empty one, so unknown files can be grouped under it. It
  // has no row in the table, and isSourceLanguage("Other") is therefore false too.
  return byExtension().value(extension, LanguageInfo{QStringLiteral("Other"), false});
}

bool isLanguageTableExtension(const QString& extension) { return byExtension().contains(extension); }

// Takes a language name as languageOfExtension returns it, not an extension. The comparison is
// case-sensitive: "Python" is found, "python" is not.
bool isSourceLanguage(const QString& name) {
  static const QSet<QString> source = [] {
    QSet<QString> built;
    for (const LanguageRow& row : rows())
      if (row.source) built.insert(QString::fromUtf8(row.name));
    return built;
  }();
  return source.contains(name);
}

// Counts the keys of the hash, so an extension listed twice would count once.
int languageTableExtensions() { return int(byExtension().size()); }

// Counts rows, which equals the number of languages as long as each one keeps to a single row.
int languageTableLanguages() { return int(rows().size()); }

} // namespace corvane
