#pragma once

#include "interchange/importer.h"

#include <optional>

namespace corvane {

class XmindArchive;

// XMind workbooks of both generations: the JSON content when the archive has it, else the XML
// content, with the named styles and edge colours of "styles.xml". One document holds every
// sheet; the import splits it into maps.
class XmindImporter final : public Importer {
 public:
  bool accepts(const QString& extension) const override { return extension == u"xmind"; }
  ImportedDocument readDocument(const QByteArray& bytes, const QString& fileName) const override;

  // The inflated bytes of the top-level file entry of exactly that name, or none.
  static std::optional<QByteArray> archiveEntry(const XmindArchive& archive, const char* name);
};

} // namespace corvane
