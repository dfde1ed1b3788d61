/*
 * Sets up the importers in a fixed order and finds one by extension; the first that accepts it
 * wins.
 */
#include "interchange/importer_registry.h"

#include "interchange/freeplane/freemind_importer.h"
#include "interchange/xmind/xmind_importer.h"

namespace corvane {

ImporterRegistry ImporterRegistry::standard() {
  std::vector<std::unique_ptr<Importer>> importers;
  importers.push_back(std::make_unique<FreeMindImporter>());
  importers.push_back(std::make_unique<XmindImporter>());
  return ImporterRegistry(std::move(importers));
}

// "Plan.v2.MM" gives "mm", and "xmind" without a dot is taken whole. The registry keeps ownership,
// so the pointer must not outlive it.
const Importer* ImporterRegistry::forExtension(const QString& nameOrExtension) const {
  const qsizetype dot = nameOrExtension.lastIndexOf(u'.');
  const QString extension = (dot < 0 ? nameOrExtension : nameOrExtension.mid(dot + 1)).toLower();
  for (const auto& importer : importers_) {
    if (importer->accepts(extension)) return importer.get();
  }
  return nullptr;
}

} // namespace corvane
