#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// The search terms of a text in order, duplicates kept: NFKC, lower case, each run of letters and
// digits of 2 to 40 code points that is not a stop word.
QStringList tokenizeQuery(const QString& text);

// Whether a lower-case term is one of the words the index leaves out.
bool isStopWord(const QString& term);

} // namespace corvane
