#pragma once

#include "interchange/importer.h"

#include <memory>
#include <vector>

namespace corvane {

// The importers of the application, in the order they are asked; made once at start-up.
class ImporterRegistry {
 public:
  explicit ImporterRegistry(std::vector<std::unique_ptr<Importer>> importers) : importers_(std::move(importers)) {}
  // The application's importers: FreeMind/Freeplane first, then XMind.
  static ImporterRegistry standard();

  // The first importer for the extension of `nameOrExtension` (the text after its last ".", or
  // the whole text), in any letter case; null when none reads it.
  const Importer* forExtension(const QString& nameOrExtension) const;

 private:
  std::vector<std::unique_ptr<Importer>> importers_;
};

} // namespace corvane
