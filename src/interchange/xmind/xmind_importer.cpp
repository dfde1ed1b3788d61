/*
 * Turns the bytes of an .xmind archive into one document. It picks the content entry, reads the
 * styles before the content because both content readers take the named styles and display options
 * as arguments, and runs the placeholder check on the finished document. The map id made here goes
 * to the styles and the content alike.
 */
#include "interchange/xmind/xmind_importer.h"

#include "app/log/errors.h"
#include "interchange/xmind/xmind_archive.h"
#include "interchange/xmind/xmind_assembly.h"
#include "interchange/xmind/xmind_json_content.h"
#include "interchange/xmind/xmind_styles.h"
#include "interchange/xmind/xmind_xml_content.h"

#include <QUuid>

namespace corvane {

std::optional<QByteArray> XmindImporter::archiveEntry(const XmindArchive& archive, const char* name) {
  return archive.entry(name);
}

ImportedDocument XmindImporter::readDocument(const QByteArray& bytes, const QString& fileName) const {
  const XmindArchive archive = XmindArchive::open(bytes);
  // JSON wins, so the XML entry is not even inflated when both exist.
  std::optional<QByteArray> json = archiveEntry(archive, "content.json");
  std::optional<QByteArray> xml = json ? std::nullopt : archiveEntry(archive, "content.xml");
  if (!json && !xml) throw FormatException(QStringLiteral("Neither content.xml nor content.json found in .xmind archive"));

  const QString mapId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QDateTime importTime = QDateTime::currentDateTime();
  XmindStyles styles;
  // Without this entry the styles stay default-constructed and the import goes on; an entry that
  // is present but not valid XML throws and ends it.
  if (const auto stylesBytes = archiveEntry(archive, "styles.xml")) styles = readXmindStyles(*stylesBytes, mapId);

  ImportedDocument imported;
  imported.document = json ? readXmindJsonContent(*json, fileName, mapId, styles.namedStyles, importTime, styles.displayOptions)
                           : readXmindXmlContent(*xml, fileName, mapId, styles.namedStyles, importTime, styles.displayOptions);
  rejectXmindPlaceholder(imported.document);
  return imported;
}

} // namespace corvane
