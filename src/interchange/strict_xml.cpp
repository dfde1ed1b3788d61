/*
 * Turns the bytes of an XML file into an element tree in two stages. The encoding is picked from
 * the leading bytes and the whole input is decoded with it; then a pull parser walks the text, and
 * a stack of open elements decides where each node is attached. An unknown encoding, broken text
 * and malformed XML all end in a FormatException, so a caller gets a complete tree or none.
 */
#include "interchange/strict_xml.h"

#include "app/log/errors.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <vector>

namespace corvane {

namespace {

// The encoding a byte order mark names, else the one of the XML declaration, else UTF-8.
QByteArray declaredEncoding(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return "UTF-8";
  if (bytes.startsWith("\xFF\xFE")) return "UTF-16LE";
  if (bytes.startsWith("\xFE\xFF")) return "UTF-16BE";
  if (!bytes.startsWith("<?xml")) return "UTF-8";
  const qsizetype end = bytes.indexOf("?>");
  if (end < 0) return "UTF-8";
  static const QRegularExpression encoding(QStringLiteral(R"(\sencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
  // Latin-1 maps each byte to one character, so the declaration can be searched before its
  // encoding is known: encoding="windows-1252" yields windows-1252.
  const auto match = encoding.match(QString::fromLatin1(bytes.left(end)));
  return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray("UTF-8");
}

QString decodeStrictly(const QByteArray& bytes) {
  const QByteArray name = declaredEncoding(bytes);
  QStringDecoder decoder(name.constData());
  if (!decoder.isValid()) throw FormatException(QStringLiteral("The file declares an unknown encoding: ") + QString::fromLatin1(name));
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw FormatException(QStringLiteral("The file is not valid ") + QString::fromLatin1(name) + QStringLiteral(" text"));
  return text;
}

QString readerError(const QXmlStreamReader& reader) {
  return reader.errorString() + QStringLiteral(" (line %1, column %2)").arg(reader.lineNumber()).arg(reader.columnNumber());
}

} // namespace

ParsedXml parseXmlText(const QString& text, DocumentTypes documentTypes) {
  QXmlStreamReader reader(text);
  reader.setNamespaceProcessing(false);
  ParsedXml parsed;
  bool haveRoot = false;
  // The path from the root to the current element. If a holds b and then the text x, the stack
  // grows to a, b and shrinks to a when b ends, so x is appended to a.
  std::vector<XmlTree::Index> open;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
        // The refused mode rejects any document type, the other mode only one that declares
        // entities.
        if (documentTypes == DocumentTypes::refused || !reader.entityDeclarations().isEmpty())
          throw FormatException(QStringLiteral("The file declares XML entities, which mind map files never use"));
        break;
      case QXmlStreamReader::EntityReference:
        throw FormatException(QStringLiteral("The file refers to the unknown XML entity ") + reader.name().toString());
      case QXmlStreamReader::StartElement: {
        const XmlTree::Index element = parsed.tree.addElement(reader.qualifiedName().toString());
        for (const auto& attribute : reader.attributes())
          parsed.tree.setAttribute(element, attribute.qualifiedName().toString(), attribute.value().toString());
        if (open.empty()) {
          parsed.root = element;
          haveRoot = true;
        } else {
          parsed.tree.append(open.back(), element);
        }
        open.push_back(element);
        break;
      }
      case QXmlStreamReader::EndElement:
        if (!open.empty()) open.pop_back();
        break;
      case QXmlStreamReader::Characters:
        if (!open.empty()) parsed.tree.append(open.back(), parsed.tree.addText(reader.text().toString()));
        break;
      default:
        break;
    }
  }
  // The loop also ends when the reader hits an error, possibly with half a tree built. This check
  // comes before the root check so that malformed input is reported with the reader's own reason.
  if (reader.hasError()) throw FormatException(readerError(reader));
  if (!haveRoot) throw FormatException(QStringLiteral("The file holds no XML element"));
  return parsed;
}

ParsedXml parseStrictXml(const QByteArray& bytes) { return parseXmlText(decodeStrictly(bytes), DocumentTypes::withoutEntities); }

} // namespace corvane
