#include "analysis/runs/status/stop_reason_texts.h"

namespace corvane {

QString stopReasonLabel(AnalysisStopReason reason) {
  switch (reason) {
    case AnalysisStopReason::sizeLimit:
      return QStringLiteral("the size limit");
    case AnalysisStopReason::requestLimit:
      return QStringLiteral("the request limit");
    case AnalysisStopReason::readLimit:
      return QStringLiteral("the read limit");
    case AnalysisStopReason::timeLimit:
      return QStringLiteral("the time limit");
  }
  // Reached for a value none of the cases name; it then reads as the size limit. With no default
  // in the switch, a compiler that checks enum switches can report an enumerator left out.
  return QStringLiteral("the size limit");
}

// Kept apart from stopReasonLabel because the wording differs by limit; the fallback after the
// switch names the same limit there and here.
QString stopReasonSentence(AnalysisStopReason reason) {
  switch (reason) {
    case AnalysisStopReason::sizeLimit:
      return QStringLiteral("The map hit its size limit.");
    case AnalysisStopReason::requestLimit:
      return QStringLiteral("The analysis hit its limit on requests to the model.");
    case AnalysisStopReason::readLimit:
      return QStringLiteral("The analysis read as much of the project as it may.");
    case AnalysisStopReason::timeLimit:
      return QStringLiteral("The analysis ran as long as it may.");
  }
  return QStringLiteral("The map hit its size limit.");
}

} // namespace corvane
