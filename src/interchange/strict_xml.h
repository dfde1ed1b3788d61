#pragma once

#include "interchange/freeplane/xml_tree.h"

#include <QByteArray>

namespace corvane {

// The bytes of an imported XML file as one element tree, read the strict way every importer
// needs: the text is decoded in the encoding that its byte order mark or declaration names
// (UTF-8 without either), and a byte sequence that encoding cannot hold is refused; a document
// type that declares entities is refused, since a few bytes of them expand to gigabytes;
// namespace prefixes stay part of the names. The tree is built without recursion.
// Throws a FormatException with the decoder's or the XML reader's reason.
ParsedXml parseStrictXml(const QByteArray& bytes);

// Which document type declarations a parse lets through.
enum class DocumentTypes { withoutEntities, refused };
// Text already decoded, parsed the same way; throws a FormatException.
ParsedXml parseXmlText(const QString& text, DocumentTypes documentTypes);

} // namespace corvane
