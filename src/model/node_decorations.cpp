/*
 * Converts the cloud and task decorations of a node to and from JSON, with the shape stored by
 * name and the due date as ISO text.
 */
#include "model/node_decorations.h"

#include "storage/schema/date_time_text.h"

namespace corvane {

Json NodeCloud::toJson() const {
  Json json = Json::object();
  writeOptionalText(json, "color", color);
  json["shape"] = enumName(shape).toStdString();
  return json;
}

NodeCloud NodeCloud::fromJson(const Json& json) {
  requireObject(json, QStringLiteral("cloud"));
  NodeCloud cloud;
  cloud.color = readOptionalText(json, "color");
  // The fallback equals the default of the struct, so both ways of getting a cloud without a known
  // shape agree on arc.
  cloud.shape = readEnum(json, "shape", CloudShape::arc);
  return cloud;
}

Json NodeTask::toJson() const {
  Json json = Json::object();
  writeOptionalInteger(json, "priority", priority);
  writeOptionalInteger(json, "progress", progress);
  writeOptionalText(json, "assignee", assignee);
  // The date is formatted only when present, since the formatter is given the dereferenced value.
  if (dueDate) json["dueDate"] = isoDateTimeText(*dueDate).toStdString();
  return json;
}

NodeTask NodeTask::fromJson(const Json& json) {
  requireObject(json, QStringLiteral("task"));
  NodeTask task;
  task.priority = readOptionalInteger(json, "priority");
  task.progress = readOptionalInteger(json, "progress");
  task.assignee = readOptionalText(json, "assignee");
  if (const auto text = readOptionalText(json, "dueDate")) task.dueDate = parseIsoDateTime(*text);
  return task;
}

} // namespace corvane
