#pragma once

#include "analysis/engine/manual/manual_answers.h"

#include <QString>

namespace corvane {

// The lines of the extend-from-code dialog, worked out without widgets.
namespace extend_text {

// "Reading the code of shop…", or "Getting the project ready…" before a session exists.
QString waitingStatus(bool prepared, const QString& folderName);
// "3 tool calls · read_file".
QString toolLine(int toolCalls, const QString& lastToolText);

QString addHeading(int count);
QString updateHeading(int count);
QString keptHeading(int count);
// The changes of one node to update, joined by " · ".
QString updateChanges(const ManualUpdate& update);
// "Your title and description stays."
QString keptLine(const ManualKept& kept);
// "2 more children left out: a node of this analysis holds at most 12. The node is marked so."
QString leftOutLine(int leftOut, int kept);
QString marksOffLine();
// "4 children already as found."
QString asFoundLine(int count);
QString leafLine(const QString& reason);
QString nothingNewLine();

// The children of the proposals that neither are added, updated nor kept as the user wrote them.
int childrenAsFound(const ManualProposals& proposals);
// Whether the proposal list has anything to show beyond "nothing new".
bool showsList(const ManualProposals& proposals);

} // namespace extend_text

} // namespace corvane
