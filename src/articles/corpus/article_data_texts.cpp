/*
 * Builds the short English texts for byte sizes, cache limits, the state of the article dataset
 * and the hosts that downloads come from. The functions keep no state, and the units are binary,
 * so 1 KB here means 1024 bytes.
 */
#include "articles/corpus/article_data_texts.h"

#include "app/log/time_text.h"
#include "articles/store/article_data_host.h"

namespace corvane::articles {

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
constexpr qint64 kGiB = 1024 * kMiB;

// Divides as double to keep the fraction: 1536 bytes over kKiB gives "1.5".
QString oneDecimal(qint64 bytes, qint64 unit) { return QString::number(double(bytes) / double(unit), 'f', 1); }

// The hosts the article tools may reach: the article-data service's download host only.
QStringList toolHosts() { return {QString::fromLatin1(kArticleDataHost)}; }

} // namespace

QString formatByteSize(qint64 bytes) {
  if (bytes == 0) return QStringLiteral("nothing");
  if (bytes < kKiB) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < kMiB) return oneDecimal(bytes, kKiB) + QStringLiteral(" KB");
  // MB is the largest unit here, so 2 * kGiB reads "2048.0 MB".
  return oneDecimal(bytes, kMiB) + QStringLiteral(" MB");
}

QString articleStatusLine(const DatasetStatus& status) {
  const QString time = formatClockTime(status.checkedAt);
  // Ending of the failure texts: version "7" gives "; using 7." and no version gives a plain full
  // stop.
  const QString using_ = status.version ? QStringLiteral("; using ") + *status.version + u'.' : QStringLiteral(".");
  if (!status.failure) {
    // A descriptor without a version still tells when it was checked.
    return status.version ? QStringLiteral("Article data ") + *status.version + QStringLiteral(", checked ") + time + u'.'
                          : QStringLiteral("Article data checked ") + time + u'.';
  }
  switch (*status.failure) {
    case CorpusFailure::tooNew: return QStringLiteral("Newer article data needs a newer version of the app.");
    case CorpusFailure::offline:
    case CorpusFailure::http:
    case CorpusFailure::cancelled: return QStringLiteral("Could not reach Paperwick at ") + time + using_;
    // Failures without a case of their own, such as `format`, end here.
    default: return QStringLiteral("The article data could not be read at ") + time + using_;
  }
}

QStringList networkUseLines() {
  QStringList hosts = toolHosts();
  if (hosts.isEmpty()) return {QStringLiteral("Uses nothing outside the app.")};
  hosts.sort();
  return {QStringLiteral("Downloads files from ") + hosts.join(QStringLiteral(", ")) + u'.'};
}

QString capChoiceLabel(qint64 capBytes) {
  // Integer division drops the remainder: 512 * kMiB gives "512 MB", but 1536 * kMiB gives "1 GB",
  // so the label is exact only for whole units.
  return capBytes < kGiB ? QString::number(capBytes / kMiB) + QStringLiteral(" MB")
                         : QString::number(capBytes / kGiB) + QStringLiteral(" GB");
}

} // namespace corvane::articles
