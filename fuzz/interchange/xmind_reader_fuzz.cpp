// Any bytes given to the .xmind reader end in a document or a FormatException, never a crash, a
// hang or unbounded memory. The first byte picks what reads the rest: 0 the whole archive, 1 the
// JSON content reader, 2 the XML content reader, 3 the style entry reader. A document read must
// hold together: every node belongs to the map and every sheet's root is one of its nodes.
#include "app/log/errors.h"
#include "interchange/xmind/xmind_importer.h"
#include "interchange/xmind/xmind_json_content.h"
#include "interchange/xmind/xmind_styles.h"
#include "interchange/xmind/xmind_xml_content.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace corvane;

void require(bool condition) {
  if (!condition) std::abort();
}

void checkDocument(const MapDocument& document) {
  QSet<QString> nodeIds;
  for (const MapNode& node : document.nodes) {
    require(node.mapId == document.id);
    nodeIds.insert(node.id);
  }
  for (const MapSheet& sheet : document.sheets) require(nodeIds.contains(sheet.rootNodeId));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  const QString mapId = QStringLiteral("map");
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(0);
  try {
    switch (data[0] % 4) {
      case 0:
        checkDocument(XmindImporter().readDocument(bytes, QStringLiteral("fuzz.xmind")).document);
        break;
      case 1:
        checkDocument(readXmindJsonContent(bytes, QStringLiteral("fuzz.xmind"), mapId, {}, now, {}));
        break;
      case 2:
        checkDocument(readXmindXmlContent(bytes, QStringLiteral("fuzz.xmind"), mapId, {}, now, {}));
        break;
      default:
        readXmindStyles(bytes, mapId);
        break;
    }
  } catch (const FormatException&) {
  }
  return 0;
}
