/*
 * Maps the names a model may use for a node to its id. `resolve` tries ever looser forms of a
 * reference and stops at the first hit.
 */
#include "ai/map/apply/edit_references.h"

namespace corvane {

namespace {

bool isWrapped(const QString& text) {
  if (text.size() < 2) return false;
  const QChar first = text.front();
  const QChar last = text.back();
  if (first == u'[') return last == u']';
  if (first == u'(') return last == u')';
  if (first == u'<') return last == u'>';
  return (first == u'"' || first == u'\'' || first == u'`') && last == first;
}

} // namespace

QString strippedReference(const QString& reference) {
  // Layers come off one by one: `[ "n1" ]` becomes `"n1"`, then `n1`.
  QString text = reference.trimmed();
  while (isWrapped(text)) text = text.mid(1, text.size() - 2).trimmed();
  return text;
}

bool EditReferences::nameIfFree(const QString& name, const QString& id) {
  if (ids_.contains(name)) return false;
  ids_.insert(name, id);
  return true;
}

std::optional<QString> EditReferences::lookUp(const QString& name) const {
  const auto found = ids_.constFind(name);
  if (found == ids_.cend()) return std::nullopt;
  return *found;
}

std::optional<QString> EditReferences::resolve(const QString& reference) const {
  // The exact form goes first, so a name that really contains brackets or quotes is still found
  // before they are stripped.
  if (auto hit = lookUp(reference)) return hit;
  const QString stripped = strippedReference(reference);
  if (auto hit = lookUp(stripped)) return hit;
  return lookUp(shortNodeId(stripped));
}

} // namespace corvane
