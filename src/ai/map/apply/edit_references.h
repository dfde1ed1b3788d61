#pragma once

#include "ai/map/prompts/prompt_text.h"

#include <QHash>
#include <QString>

#include <optional>

namespace corvane {

// A reference as a model tends to wrap it: trimmed, then while at least 2 characters remain and
// they begin and end with a bracket pair ("[]", "()", "<>") or the same quote (", ', `), the
// outer two removed and the rest trimmed again.
QString strippedReference(const QString& reference);

// The names under which an edit list may point at a node: ids, short ids, analysis keys,
// aliases and the temporary ids of nodes the list adds.
class EditReferences {
 public:
  // Maps the name to the id, replacing what it named before.
  void name(const QString& name, const QString& id) { ids_.insert(name, id); }
  // Maps the name to the id only when the name is still free; true when it was.
  bool nameIfFree(const QString& name, const QString& id);
  bool names(const QString& name) const { return ids_.contains(name); }
  std::optional<QString> lookUp(const QString& name) const;
  // The reference as given, then stripped, then the short id of the stripped form.
  std::optional<QString> resolve(const QString& reference) const;

 private:
  QHash<QString, QString> ids_;
};

} // namespace corvane
