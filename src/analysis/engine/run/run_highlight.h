#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace corvane {

class AiChangeMarkers;

// The highlight of a run's last write on its sheet, kept in the AI change markers the sheet's
// canvas shows. A non-empty set always replaces the sheet's changed nodes; the empty set clears
// them only while they are still the ones this highlight wrote last, so a session's end leaves
// the markers another AI feature set meanwhile.
std::function<void(const QSet<QString>&)> runHighlight(AiChangeMarkers& markers, QString mapId, QString sheetId);

} // namespace corvane
