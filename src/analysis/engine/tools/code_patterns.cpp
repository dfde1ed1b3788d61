/*
 * Turns file globs and search patterns into RE2 objects. A glob is first translated one character
 * at a time into an anchored regular expression; both kinds then go through one compile step,
 * which gives null for a pattern RE2 refuses.
 */
#include "analysis/engine/tools/code_patterns.h"

namespace corvane {
namespace {

std::unique_ptr<const RE2> compiled(const QString& pattern, bool caseSensitive) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(caseSensitive);
  const QByteArray utf8 = pattern.toUtf8();
  auto regex = std::make_unique<const RE2>(re2::StringPiece(utf8.constData(), static_cast<size_t>(utf8.size())), options);
  if (!regex->ok()) return nullptr;
  return regex;
}

// Characters copied without a backslash: before a letter it could make a class such as "\d", and a
// non-ASCII one may be half of a surrogate pair, which a backslash would split.
bool isPlainCharacter(QChar c) { return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == u'_' || c == u'/'; }

} // namespace

QString globToRegExp(const QString& glob) {
  QString out = QStringLiteral("^");
  int openGroups = 0;
  for (qsizetype i = 0; i < glob.size(); ++i) {
    const QChar c = glob[i];
    if (c == u'*' && i + 1 < glob.size() && glob[i + 1] == u'*') {
      if (i + 2 < glob.size() && glob[i + 2] == u'/') {
        out += QStringLiteral("(?:.*/)?");
        i += 2;
      } else {
        out += QStringLiteral(".*");
        i += 1;
      }
    } else if (c == u'*') {
      out += QStringLiteral("[^/]*");
    } else if (c == u'?') {
      out += QStringLiteral("[^/]");
    } else if (c == u'{') {
      out += QStringLiteral("(?:");
      ++openGroups;
    } else if (c == u'}') {
      if (openGroups > 0) {
        out += u')';
        --openGroups;
      } else {
        out += QStringLiteral("\\}");
      }
    } else if (c == u',') {
      out += openGroups > 0 ? u'|' : u',';
    } else if (isPlainCharacter(c)) {
      out += c;
    } else {
      out += u'\\';
      out += c;
    }
  }
  // Closes groups left open: "*.{ts" becomes "^[^/]*\.(?:ts)$" instead of failing to compile.
  out += QString(openGroups, u')');
  out += u'$';
  return out;
}

bool searchIsCaseSensitive(const QString& pattern) {
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'\\') {
      ++i;
      continue;
    }
    if (pattern[i] >= u'A' && pattern[i] <= u'Z') return true;
  }
  return false;
}

std::unique_ptr<const RE2> compileSearchPattern(const QString& pattern) {
  return compiled(pattern, searchIsCaseSensitive(pattern));
}

std::unique_ptr<const RE2> compileGlob(const QString& glob) { return compiled(globToRegExp(glob), false); }

} // namespace corvane
