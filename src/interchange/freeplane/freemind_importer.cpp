/*
 * Hands the file's bytes and name unchanged to the Freeplane reader, which does all the parsing.
 */
#include "interchange/freeplane/freemind_importer.h"

#include "interchange/freeplane/freeplane_reader.h"

namespace corvane {

ImportedDocument FreeMindImporter::readDocument(const QByteArray& bytes, const QString& fileName) const {
  return readFreeplaneDocument(bytes, fileName);
}

} // namespace corvane
