/*
 * Turns tags and attributes into editable text and reads them back. The text form is ambiguous,
 * because a tag may hold a comma and a value may hold line breaks, so both parsers take the old
 * values as candidates. They try to match a whole old value at the current position before cutting
 * the text, and use up each candidate once matched.
 */
#include "editor/actions/node_field_text.h"

#include "model/reserved_attributes.h"

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

struct Piece {
  QString text;
  QChar separatorAfter;
};

// Cuts at every separator and keeps which one it was, so joinedPieces can restore the exact text.
// There is always a last piece, even for empty text.
QList<Piece> tagPieces(const QString& text) {
  QList<Piece> pieces;
  QString current;
  for (const QChar c : text) {
    if (c == QLatin1Char(',') || c == QLatin1Char('\n')) {
      pieces.append({current, c});
      current.clear();
    } else {
      current.append(c);
    }
  }
  pieces.append({current, QChar()});
  return pieces;
}

int separatorCount(const QString& tag) { return int(tag.count(QLatin1Char(',')) + tag.count(QLatin1Char('\n'))); }

// The text of `count` pieces from `first`, with the separators between them.
QString joinedPieces(const QList<Piece>& pieces, qsizetype first, int count) {
  QString joined;
  for (int i = 0; i < count; ++i) {
    joined += pieces[first + i].text;
    if (i + 1 < count) joined += pieces[first + i].separatorAfter;
  }
  return joined;
}

} // namespace

QString tagsEditorText(const QStringList& tags) { return tags.join(QStringLiteral(", ")); }

// With the old tag "a, b" and the text "a, b, c", the pieces are "a", " b" and " c". The old tag
// has one separator, so it is compared with two pieces, matches and is kept whole; " c" is then
// read as "c".
QStringList parseTagsText(const QString& text, const QStringList& oldTags) {
  const QList<Piece> pieces = tagPieces(text);
  std::vector<QString> candidates;
  for (const QString& tag : oldTags) {
    if (separatorCount(tag) > 0) candidates.push_back(tag);
  }
  // Longest first: with old tags "a,b" and "a,b,c", the shorter one would otherwise claim the
  // start of "a,b,c" and leave a stray "c".
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const QString& a, const QString& b) { return separatorCount(a) > separatorCount(b); });

  QStringList tags;
  const auto add = [&tags](const QString& tag) {
    if (!tags.contains(tag)) tags.append(tag);
  };
  qsizetype at = 0;
  while (at < pieces.size()) {
    const auto whole = std::find_if(candidates.begin(), candidates.end(), [&](const QString& candidate) {
      const int count = separatorCount(candidate) + 1;
      return at + count <= pieces.size() && joinedPieces(pieces, at, count).trimmed() == candidate.trimmed();
    });
    if (whole != candidates.end()) {
      add(*whole);
      // Must come before the erase, which invalidates the iterator.
      at += separatorCount(*whole) + 1;
      candidates.erase(whole);
      continue;
    }
    const QString tag = pieces[at].text.trimmed();
    if (!tag.isEmpty()) add(tag);
    ++at;
  }
  return tags;
}

QString attributeEntryText(const NodeAttribute& attribute) {
  if (attribute.value.trimmed().isEmpty()) return attribute.key;
  return attribute.key + QStringLiteral(": ") + attribute.value;
}

QString attributesEditorText(const NodeAttributeList& visible) {
  QStringList entries;
  for (const NodeAttribute& attribute : visible) entries.append(attributeEntryText(attribute));
  return entries.join(QLatin1Char('\n'));
}

// An old value "x\ny" under the key "note" spans the lines "note: x" and "y". Unchanged, both
// lines give back the old attribute; without the match, "y" would become a key of its own.
NodeAttributeList parseAttributesText(const QString& text, const NodeAttributeList& oldVisible) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  struct Candidate {
    NodeAttribute attribute;
    QStringList lines;
  };
  std::vector<Candidate> candidates;
  for (const NodeAttribute& attribute : oldVisible)
    candidates.push_back({attribute, attributeEntryText(attribute).split(QLatin1Char('\n'))});
  // Entries with more lines go first, so a one-line entry cannot claim the first line of a longer
  // one.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.lines.size() > b.lines.size(); });

  NodeAttributeList result;
  qsizetype at = 0;
  while (at < lines.size()) {
    const auto whole = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& candidate) {
      // Lines are compared untrimmed: any edit inside an entry, even a space, sends its lines to
      // the plain parsing below.
      return at + candidate.lines.size() <= lines.size() && lines.mid(at, candidate.lines.size()) == candidate.lines;
    });
    if (whole != candidates.end()) {
      result.append(whole->attribute);
      at += whole->lines.size();
      candidates.erase(whole);
      continue;
    }
    const QString line = lines[at++].trimmed();
    if (line.isEmpty()) continue;
    // Only the first colon splits, so "time: 10:30" gives the key "time" and the value "10:30".
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) {
      result.append({line, QString()});
      continue;
    }
    const QString key = line.left(colon).trimmed();
    if (key.isEmpty()) continue;
    result.append({key, line.mid(colon + 1).trimmed()});
  }
  return result;
}

NodeAttributeList editedAttributes(const QString& text, const NodeAttributeList& menuTime,
                                   const NodeAttributeList& fresh) {
  return mergeReservedAttributes(fresh, parseAttributesText(text, visibleAttributes(menuTime)));
}

} // namespace corvane
