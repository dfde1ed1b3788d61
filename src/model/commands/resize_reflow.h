#pragma once

#include "model/commands/reflow_group_command.h"
#include "model/commands/resize_context.h"

#include <QSet>

namespace corvane {

// The reflow that makes room for nodes whose boxes changed: a widened node pushes its children
// outwards by the growth (its own edge towards the parent stays), a taller one pushes its
// same-side siblings apart by half the growth, a wider root pushes both sides outwards.
// Hand-placed nodes stay, with their subtrees. Each side is measured with its own measurer, as a
// change can alter what a node shows besides its fields (the AI badge); callers with one pass it
// twice.
ReflowGroupCommand buildResizeReflow(const QList<MapNode>& after, NodeMeasurer& afterMeasurer,
                                     const QList<MapNode>& before, NodeMeasurer& beforeMeasurer, AppDatabase& database,
                                     const QSet<QString>& changedIds, const QString& rootId);

// The reflow for one edited node over the context's sheet nodes.
ReflowGroupCommand reflowForEditedNode(AppDatabase& database, const MapNode& edited, const ResizeContext& context);

} // namespace corvane
