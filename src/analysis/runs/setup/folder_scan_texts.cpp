/*
 * Turns the result of a finished folder scan into English sentences, without touching the disk or
 * keeping state. countNoun supplies count and noun for most lines, and sampleList appends example
 * names where the scan has them. The headline and totals read the survey's counters, while the
 * skip lines also need the scan's samples and limits.
 */
#include "analysis/runs/setup/folder_scan_texts.h"

#include "analysis/engine/folder/language_table.h"
#include "analysis/runs/formats/number_formats.h"

#include <algorithm>
#include <set>

namespace corvane {

QString countNoun(qint64 n, const QString& word, const QString& plural) {
  // The plural is used for zero as well: 0 gives "0 lines", 1 gives "1 line".
  const QString noun = n == 1 ? word : plural.isEmpty() ? word + u's' : plural;
  return groupThousands(n) + u' ' + noun;
}

// The names are a sample of the n entries. With three names and n = 5 the tail reads " and 2
// more"; when n is no larger than the number of names there is no tail.
QString sampleList(const QStringList& names, qint64 n) {
  if (names.isEmpty()) return {};
  QString text = QStringLiteral(": ") + names.join(QStringLiteral(", "));
  if (n > names.size()) text += QStringLiteral(" and ") + groupThousands(n - names.size()) + QStringLiteral(" more");
  return text;
}

QString scanHeadline(const ProjectSurvey& survey) {
  if (survey.sourceFiles == 0)
    return QStringLiteral("No source code found: ") + countNoun(survey.filesRead, QStringLiteral("readable file")) +
           QStringLiteral(", none of them code");
  // The survey's languages can include ones that are not source code, so they are filtered first;
  // both the three shown and the "more" count refer to the filtered list. Five code languages show
  // three and " and 2 more".
  QStringList code;
  for (const LanguageCount& language : survey.languages)
    if (isSourceLanguage(language.name)) code << language.name;
  QString text = survey.truncated ? QStringLiteral("At least ") : QString();
  text += countNoun(survey.sourceFiles, QStringLiteral("source file")) + QStringLiteral(" · ") + code.mid(0, 3).join(QStringLiteral(", "));
  if (code.size() > 3) text += QStringLiteral(" and ") + groupThousands(code.size() - 3) + QStringLiteral(" more");
  return text;
}

QString scanTotals(const ProjectSurvey& survey) {
  return countNoun(survey.filesRead, QStringLiteral("readable file")) + QStringLiteral(" in all, ") +
         countNoun(survey.lines, QStringLiteral("line")) + u'.';
}

QString scanTruncationNote(const SandboxLimits& limits) {
  // Both values go into one arg call, which fills the two placeholders in a single pass.
  return QStringLiteral("The folder is too large to count in full: counting stops after %1 files or %2 seconds, so these numbers are a lower bound.")
      .arg(groupThousands(limits.surveyMaxFiles), groupThousands(limits.surveyTimeLimit.count()));
}

QStringList scanSkipLines(const FolderScanData& scan) {
  const std::map<QString, int>& skipped = scan.survey.skipped;
  // A reason absent from the map counts as 0, which suppresses its line. The lookup uses find
  // because the map is const and operator[] would have to insert.
  auto countOf = [&](const char* reason) {
    const auto found = skipped.find(QString::fromLatin1(reason));
    return found == skipped.end() ? 0 : found->second;
  };
  QStringList lines;
  if (const int n = countOf("denied"); n > 0) {
    // Sorting needs a copy, as the scan is const; the names then appear in the same order whatever
    // order the limits hold them in.
    QStringList ignored = scan.limits.ignoredFolders;
    std::sort(ignored.begin(), ignored.end());
    lines << countNoun(n, QStringLiteral("folder")) + QStringLiteral(" skipped by name, even if ") +
                 (n == 1 ? QStringLiteral("it holds") : QStringLiteral("they hold")) + QStringLiteral(" source") +
                 sampleList(scan.samples.denied, n) + QStringLiteral(". Folders with these names are never read: ") +
                 ignored.join(QStringLiteral(", ")) + u'.';
  }
  if (const int n = countOf("secret"); n > 0)
    lines << countNoun(n, QStringLiteral("file")) + QStringLiteral(" that hold") + (n == 1 ? QStringLiteral("s") : QString()) +
                 QStringLiteral(" keys or passwords, never read") + sampleList(scan.samples.secret, n) + u'.';
  // The divisions are integer ones and round down: a limit of 1,000,000 bytes is shown as 976 KB,
  // and a read limit below 1 MB would show as 0.
  if (const int n = countOf("too_large"); n > 0)
    lines << countNoun(n, QStringLiteral("file")) +
                 QStringLiteral(" over %1 KB, left out of the count and of search; the model can still read parts of one up to %2 MB.")
                     .arg(scan.limits.surveyMaxFileBytes / 1024)
                     .arg(scan.limits.readMaxFileBytes / (1024 * 1024));
  if (const int n = countOf("binary"); n > 0)
    lines << countNoun(n, QStringLiteral("file")) + QStringLiteral(" that ") + (n == 1 ? QStringLiteral("is") : QStringLiteral("are")) +
                 QStringLiteral(" not text (images, archives, compiled output).");
  if (const int n = countOf("outside_root"); n > 0)
    lines << countNoun(n, QStringLiteral("link")) + QStringLiteral(" pointing outside the folder, not followed.");
  if (const int n = countOf("broken_link"); n > 0) lines << countNoun(n, QStringLiteral("link")) + QStringLiteral(" leading nowhere.");
  if (const int n = countOf("unreadable"); n > 0)
    lines << countNoun(n, QStringLiteral("entry"), QStringLiteral("entries")) + QStringLiteral(" the app is not allowed to read.");
  // Holds exactly the reasons that get a line above. A reason given its own line must be added
  // here too, or its entries are counted a second time among the others.
  static const std::set<QString> named{"denied", "secret", "too_large", "binary", "outside_root", "broken_link", "unreadable"};
  qint64 others = 0;
  for (const auto& [reason, n] : skipped)
    if (!named.contains(reason)) others += n;
  if (others > 0) lines << countNoun(others, QStringLiteral("other entry"), QStringLiteral("other entries")) + u'.';
  return lines;
}

QString skippedExpanderLabel(const ProjectSurvey& survey) {
  // Summed as 64-bit, though each reason's count is an int. Reasons without a line of their own
  // are included, so the total matches the sum of the counts in scanSkipLines.
  qint64 total = 0;
  for (const auto& entry : survey.skipped) total += entry.second;
  return groupThousands(total) + QStringLiteral(" skipped — why");
}

} // namespace corvane
