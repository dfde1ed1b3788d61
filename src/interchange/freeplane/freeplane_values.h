#pragma once

#include "model/map_enums.h"

#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

// The attribute values of the Freeplane format for the map's own values. A value that the format
// leaves unwritten (the default) is none.

std::optional<QString> freeplaneNodeStyle(NodeShape shape);
std::optional<QString> freeplaneBorderDash(DashPattern dash);  // also the DASH of an edge
std::optional<QString> freeplaneArrowLinkDash(DashPattern dash);
QString freeplaneEdgeStyle(EdgeStyleType style);
QString freeplaneCloudShape(CloudShape shape);
QString freeplaneArrowLinkShape(ArrowLinkShape shape);
QString freeplaneArrowType(ArrowType type);
std::optional<QString> freeplaneTextAlign(TextAlign align);
QString freeplanePosition(PositionSide side);
// The BUILTIN name of an icon, or none for an icon the format has no picture for.
std::optional<QString> freeplaneBuiltinIcon(const QString& icon);

// "ID_" and the id with every character but ASCII letters, digits and "_" turned into "_".
QString freeplaneNodeId(const QString& id);
// A "node:" link to a node of the written sheet becomes "#" and that node's Freeplane id; every
// other link stays as it is.
QString freeplaneLink(const QString& link, const QSet<QString>& sheetNodeIds);
// An integral value without a decimal point (12), any other in the shortest plain decimal form
// that reads back as the same number (12.5, 0.00001); never an exponent, which readers refuse.
QString formatFreeplaneNumber(double value);

} // namespace corvane
