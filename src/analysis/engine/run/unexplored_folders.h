#pragma once

#include "analysis/runs/journal/run_events.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace corvane {

// A folder with source files that no node of a finished run reached, beside one that was.
using UnexploredFolder = UnexploredFolderEntry;

// The folders of at least 5 source files (counting those beneath) that no evidence path reaches
// while their parent folder is reached (or that are top-level), most source files first, then by
// path. Paths split at "/" and "\"; a path with a ".." segment counts for nothing.
QList<UnexploredFolder> unexploredFolders(const QStringList& evidencePaths, const std::map<QString, int>& sourceFilesByFolder);

} // namespace corvane
