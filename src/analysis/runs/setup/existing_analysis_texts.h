#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/runs/setup/maps_made_from_folder.h"

#include <QLocale>
#include <QString>

namespace corvane {

// The line under "You already analysed this folder": “title” · the live sheets' lens labels (or
// "reverted") · the newest run's local date, then " · 1 more map of it" or " · n more maps of it"
// when further maps of the folder exist.
QString existingMapDetail(const FolderMapEntry& map, int further, const QLocale& locale = QLocale());
// "Analyse the Features lens".
QString addLensLabel(AnalysisLens lens);
// Under the listed sub-projects, for the n not listed.
QString smallerProjectsNote(qint64 n);

} // namespace corvane
