#pragma once

#include "ai/providers/model_profile.h"
#include "articles/corpus/paper_record.h"

#include <QList>
#include <QString>

namespace corvane {

// The prompt block that offers a model the papers it may cite, in the layout its profile reads
// best; the numbered layout given no papers falls back to the list.
QString formatPaperBlock(const QList<PaperSummary>& papers, PaperBlockFormat format);

} // namespace corvane
