// Any bytes given to the .mm reader either refuse with a FormatException or give one sheet whose
// nodes hang from its root, and which the import's next steps and the writer accept.
#include "app/log/app_error.h"
#include "interchange/freeplane/freeplane_reader.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/freeplane/import_rules.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace corvane;

void require(bool condition) {
  if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  ImportedDocument read;
  try {
    read = readFreeplaneDocument(bytes, QStringLiteral("fuzz.mm"));
  } catch (const AppError&) {
    return 0;
  }
  const MapDocument& document = read.document;
  require(document.sheets.size() == 1);
  require(!document.nodes.isEmpty() && document.nodes.first().id == document.sheets.first().rootNodeId);
  QSet<QString> ids;
  for (const MapNode& node : document.nodes) {
    require(node.parentId.has_value() != ids.isEmpty());  // the root alone has no parent
    if (node.parentId) require(ids.contains(*node.parentId));  // pre-order: the parent came first
    require(!ids.contains(node.id));
    ids.insert(node.id);
  }
  for (const MapRelation& relation : document.relations) require(ids.contains(relation.sourceId) && ids.contains(relation.targetId));
  const MapDocument flat = flattenNamedStyles(document);
  require(flat.nodes.size() == document.nodes.size());
  require(!writeFreeplaneSheet(flat, flat.sheets.first().id).isEmpty());
  return 0;
}
