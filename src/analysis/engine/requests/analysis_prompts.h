#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/engine/project/expansion_records.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// What a child of each level is, per lens, in one sentence; level 0 has none.
QString childGuide(AnalysisLens lens, int level);

// Every "{{name}}" with a value becomes that value, in one pass: a value that itself holds
// "{{lens}}" stays as it is, and a name without a value stays as written.
QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values);

// How children of level `level` are to be found: the finest level cites files, level 1 thinks in
// responsibilities, others stay inside their parent.
QString levelRule(const LensInfo& lens, int level);

// The system text of a level request before the tool preamble: the intro and the task.
QString buildLevelSystemText(const LensInfo& lens, const ExpansionTarget& target);
// The revisit paragraph for a target whose children an earlier run wrote.
QString revisitParagraph(const ExpansionTarget& target);
// The one user message of a level request.
QString buildTaskText(const LensInfo& lens, const ExpansionTarget& target, const QString& digest);
// The line after the task that names the children an earlier run wrote.
QString existingChildrenLine(const std::vector<AnalysedNode>& existing);
// The system prompt of the digest request, the tool preamble included.
QString digestSystemPrompt();

// The target's evidence hints as project paths: each through the project path rules, refused
// ones and repeats dropped, at most 12. A planted "../../x" is never shown or cited.
QStringList checkedEvidenceHints(const QStringList& hints);

// The line that asks for titles in the map's language; none for English, an empty name or a name
// that is not 2 to 40 letters, blanks, brackets and hyphens.
std::optional<QString> mapLanguageInstruction(const std::optional<QString>& language);

} // namespace corvane
