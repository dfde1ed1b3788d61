#pragma once

#include "storage/schema/row_records.h"

#include <QCoroTask>
#include <QPointer>

namespace corvane {

class HomeScreen;
class TemplatePicker;
struct MapTemplate;

// Each action goes on after an awaited dialog, write or screen only while the home screen is
// still shown. A failed write leaves the library as it was and says so in one sentence.

// Pushes the editor for the map and reads the library again when the user leaves it.
QCoro::Task<> openMapFromHome(QPointer<HomeScreen> screen, QString mapId, QString title);
// Asks for a name, writes a map with one sheet and its root node, and opens it.
QCoro::Task<> createMapFromHome(QPointer<HomeScreen> screen);
QCoro::Task<> renameMapFromHome(QPointer<HomeScreen> screen, schema::DbMap map);
QCoro::Task<> deleteMapFromHome(QPointer<HomeScreen> screen, schema::DbMap map);
// Builds the template's map, lays it out, writes it, closes the picker and opens the map.
QCoro::Task<> createMapFromTemplate(QPointer<TemplatePicker> picker, QPointer<HomeScreen> screen,
                                    const MapTemplate& mapTemplate);

} // namespace corvane
