#pragma once

#include "articles/corpus/corpus_store.h"

#include <QString>
#include <QStringList>

#include <array>

// The texts the article-data settings show. Their own namespace: the data-directory move writes
// sizes by other rules (GB above 1 GiB, "0 B").
namespace corvane::articles {

// "nothing", "<n> B", "<n.n> KB", else "<n.n> MB" (1,024 as the step; never GB).
QString formatByteSize(qint64 bytes);

// What the latest look at the dataset found, with its time of day.
QString articleStatusLine(const DatasetStatus& status);

// What the article tools reach outside the application: the download host, and nothing else.
QStringList networkUseLines();

// The cache caps offered, smallest first.
inline constexpr std::array<qint64, 4> kCapChoices{157'286'400, 524'288'000, 1'073'741'824, 2'147'483'648};
// "150 MB", "1 GB": whole MiB below 1 GiB, else whole GiB.
QString capChoiceLabel(qint64 capBytes);

} // namespace corvane::articles
