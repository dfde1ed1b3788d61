#pragma once

#include "interchange/importer.h"

namespace corvane {

// FreeMind and Freeplane ".mm" files, the application's own backups among them.
class FreeMindImporter final : public Importer {
 public:
  bool accepts(const QString& extension) const override { return extension == u"mm"; }
  ImportedDocument readDocument(const QByteArray& bytes, const QString& fileName) const override;
};

} // namespace corvane
