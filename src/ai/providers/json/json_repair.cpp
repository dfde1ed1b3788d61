#include "ai/providers/json/json_repair.h"

namespace corvane {

namespace {

bool isRegexSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

size_t skipSpaces(std::string_view text, size_t at) {
  while (at < text.size() && isRegexSpace(text[at])) ++at;
  return at;
}

size_t skipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

enum class KeyQuote { closingOnly, none };

// A known key found after "{" or ",": where its name ends, where the text kept after the added
// closing quote starts (past the key's own closing quote, if it has one) and where the match ends
// (past the colon, or past the value's opening quote for a bare key).
struct KeyMatch {
  size_t nameEnd = std::string_view::npos;
  size_t restStart = 0;
  size_t end = 0;
};

KeyMatch matchKnownKey(std::string_view text, size_t at, const std::vector<std::string>& names, KeyQuote form) {
  for (const std::string& name : names) {
    if (name.empty() || text.substr(at, name.size()) != name) continue;
    const size_t nameEnd = at + name.size();
    if (form == KeyQuote::closingOnly) {
      if (nameEnd >= text.size() || text[nameEnd] != '"') continue;
      const size_t colon = skipSpaces(text, nameEnd + 1);
      if (colon < text.size() && text[colon] == ':') return {nameEnd, nameEnd + 1, colon + 1};
    } else {
      const size_t colon = skipSpaces(text, nameEnd);
      if (colon >= text.size() || text[colon] != ':') continue;
      const size_t quote = skipSpaces(text, colon + 1);
      if (quote < text.size() && text[quote] == '"') return {nameEnd, nameEnd, quote + 1};
    }
  }
  return {};
}

// Quotes every known key of the given form. Like a regular-expression replacement, it looks at
// every "{" and "," whether or not it stands inside a string.
std::string quoteKeys(std::string_view text, const std::vector<std::string>& names, KeyQuote form) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t copied = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{' && text[i] != ',') {
      ++i;
      continue;
    }
    const size_t key = skipSpaces(text, i + 1);
    const KeyMatch match = matchKnownKey(text, key, names, form);
    if (match.nameEnd == std::string_view::npos) {
      ++i;
      continue;
    }
    out.append(text.substr(copied, key - copied));
    out += '"';
    out.append(text.substr(key, match.nameEnd - key));
    out += '"';
    out.append(text.substr(match.restStart, match.end - match.restStart));
    copied = i = match.end;
  }
  out.append(text.substr(copied));
  return out;
}

} // namespace

std::string stripJsonComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  bool escapePending = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (escapePending) escapePending = false;
      else if (c == '\\') escapePending = true;
      else if (c == '"') inString = false;
      ++i;
    } else if (c == '"') {
      out += c;
      inString = true;
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      const size_t lineFeed = text.find('\n', i + 2);
      if (lineFeed == std::string_view::npos) break;
      i = lineFeed;  // the line feed itself is kept
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t close = text.find("*/", i + 2);
      if (close == std::string_view::npos) break;
      i = close + 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string quoteKnownKeys(std::string_view text, const std::vector<std::string>& names) {
  if (names.empty()) return std::string(text);
  return quoteKeys(quoteKeys(text, names, KeyQuote::closingOnly), names, KeyQuote::none);
}

std::string insertMissingCommas(std::string_view text) {
  // Strings are followed from the start of the text, so a comma goes only after a string that
  // really closes and every pair of string lines gets one, which a search that restarts at any
  // quote would miss for three string lines in a row.
  std::string out;
  out.reserve(text.size() + 16);
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    out += c;
    if (!inString) {
      inString = c == '"';
      continue;
    }
    if (c == '\\') {
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    if (c != '"') continue;
    inString = false;
    const size_t lineFeed = skipBlanks(text, i + 1);
    if (lineFeed < text.size() && text[lineFeed] == '\n') {
      const size_t next = skipBlanks(text, lineFeed + 1);
      if (next < text.size() && text[next] == '"') out += ',';
    }
  }
  return out;
}

} // namespace corvane
