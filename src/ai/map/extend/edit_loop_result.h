#pragma once

#include "ai/map/edits/map_edit.h"

#include <QString>

#include <variant>

namespace corvane {

// The edits of a readable reply, with that reply and the attempt that produced it.
struct EditsReady {
  MapEdits edits;
  QString reply;
  int attempt = 1;
};

// A run that ended without edits: the sentence shown to the user and its technical detail.
struct EditsFailed {
  QString message;
  QString detail;
};

// The run was cancelled; it changes nothing.
struct EditsCancelled {
  bool operator==(const EditsCancelled&) const = default;
};

using EditLoopResult = std::variant<EditsReady, EditsFailed, EditsCancelled>;

} // namespace corvane
