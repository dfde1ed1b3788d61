#pragma once

#include "model/json_members.h"
#include "model/map_enums.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// The cloud drawn behind a node's branch.
struct NodeCloud {
  std::optional<QString> color;
  CloudShape shape = CloudShape::arc;

  Json toJson() const;
  static NodeCloud fromJson(const Json& json);

  bool operator==(const NodeCloud&) const = default;
};

struct NodeTask {
  std::optional<qint64> priority;
  std::optional<qint64> progress;
  std::optional<QString> assignee;
  std::optional<QDateTime> dueDate;

  Json toJson() const;
  // A due date that does not parse reads as none; the other members still count.
  static NodeTask fromJson(const Json& json);

  bool operator==(const NodeTask&) const = default;
};

} // namespace corvane
