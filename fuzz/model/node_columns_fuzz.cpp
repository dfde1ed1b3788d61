// A node row whose JSON columns hold outside text (a share file, a merged peer, a damaged
// database): read into the model in turn through each column and written back as a row.
#include "app/log/app_error.h"
#include "model/map_node.h"
#include "storage/schema/row_records.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

using Column = std::optional<QString> corvane::schema::DbNode::*;

constexpr Column kJsonColumns[] = {
    &corvane::schema::DbNode::styleJson,     &corvane::schema::DbNode::edgeStyleJson,
    &corvane::schema::DbNode::iconsJson,     &corvane::schema::DbNode::tagsJson,
    &corvane::schema::DbNode::attributesJson, &corvane::schema::DbNode::cloudJson,
    &corvane::schema::DbNode::taskJson,      &corvane::schema::DbNode::summaryOfJson,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const Column column : kJsonColumns) {
    corvane::schema::DbNode row;
    row.id = QStringLiteral("n");
    row.mapId = QStringLiteral("m");
    row.sheetId = QStringLiteral("s");
    row.*column = text;
    try {
      const corvane::MapNode node = corvane::MapNode::fromRow(row);
      (void)node.toRow();
    } catch (const corvane::AppError&) {
      // A column the model cannot decode is refused with a FormatException: what the reader does.
    }
  }
  return 0;
}
