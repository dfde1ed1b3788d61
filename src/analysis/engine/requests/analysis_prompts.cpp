/*
 * Builds the texts of the analysis requests from fixed templates and the data of one target. A
 * level request takes its system text from a template whose placeholders are filled in one pass,
 * and its user message from lines joined one by one, some of them left out when their data is
 * empty. The lens supplies the kind names by level, and a target at one level always asks for
 * children of the next, so the target must lie above the finest level. Evidence hints and the
 * language name are checked before they enter a text.
 */
#include "analysis/engine/requests/analysis_prompts.h"

#include "ai/map/prompts/tool_preamble.h"
#include "analysis/engine/folder/project_path.h"

#include <QRegularExpression>

#include <array>

namespace corvane {
namespace {

// Counts the hints that are kept, not those that are read.
constexpr int kMaxEvidenceHints = 12;

const QString& introParagraph() {
  static const QString text = QStringLiteral(
      "You are building a mind map of a software project, one level at a time. The map shows what the project IS under one "
      "lens, never where its files are: the user already has a folder tree. Find out by using the code tools. code_manifest "
      "summarises the project, code_search finds where something is done (the best way to find things), code_list_directory "
      "and code_read_file confirm. Read line ranges, not whole files. Only files a tool returned to you exist for the purpose "
      "of this task.");
  return text;
}

// Used for level 0 only. It offers no way to declare a leaf, unlike the template for deeper
// levels.
const QString& rootTaskTemplate() {
  static const QString text = QStringLiteral(
      "Task: the {{lens}} lens. Decompose the whole project into its {{childKind}}s: {{childGuide}} Find 5 to 9. Each is a "
      "named part of the project in the project's own vocabulary, not a folder of the repository. If a folder happens to be a "
      "good {{childKind}}, confirm that by reading, and give it a proper name. Finish by calling map_add_nodes once with all of "
      "them, kind \"{{childKind}}\", a one-sentence detail each, and in evidence the files or folders that show it. Never "
      "answer in plain text instead of calling map_add_nodes.");
  return text;
}

// The names in double braces must match the keys that buildLevelSystemText fills in; a misspelt
// one would reach the model as written.
const QString& expandTaskTemplate() {
  static const QString text = QStringLiteral(
      "Task: the {{lens}} lens. Expand the {{kind}} \"{{title}}\": find what it is made of, as {{childKind}}s. {{childGuide}} "
      "{{levelRule}} Search the code for where this {{kind}} is implemented, read what you need — at most 8 files, a look at "
      "each is enough — then call map_add_nodes once with up to {{max}} children of kind \"{{childKind}}\". Do not repeat its "
      "siblings and do not invent: if there is nothing meaningful beneath it, call map_declare_leaf with the reason instead. "
      "Never answer in plain text instead of one of those two calls.");
  return text;
}

QString quoted(const QString& text) { return u'"' + text + u'"'; }

} // namespace

QString childGuide(AnalysisLens lens, int level) {
  using Guides = std::array<const char*, 3>;
  // Rows are picked by the numeric value of the lens and columns by level - 1, so the rows must
  // stay in the order of the AnalysisLens enumerators. Level 2 of the first lens, for example,
  // reads row 0, column 1, the sentence about a module.
  static const std::array<Guides, 4> guides = {{
      {"A layer is a major part of the system with its own responsibility, such as the user interface, the domain logic, "
       "storage, integrations or build and packaging.",
       "A module is a cohesive piece inside a layer that the rest of the code depends on as a whole, such as a subsystem or a "
       "feature area.",
       "A unit is one class, service or component with a single job; cite its files."},
      {"An area is a group of things a user of the product can do, such as authoring, sharing or settings.",
       "A feature is one capability a user would name, such as \"export to PDF\".",
       "A behaviour is one concrete rule or step of a feature; cite the code that does it."},
      {"An aggregate is a cluster of data that changes together and is stored or loaded as one, such as an order with its lines.",
       "An entity is a thing with its own identity inside an aggregate.",
       "A field is one attribute of an entity; cite where it is declared."},
      {"A category is a kind of technology the project relies on, such as language, UI framework, storage, testing, build and "
       "deployment.",
       "A technology is one named tool, library or service in that category.",
       "A detail is one fact about how it is used or configured; cite where."},
  }};
  // Must come before the look-up: level 0 would turn into a huge index when cast to size_t, and
  // at() would throw.
  if (level < 1 || level > 3) return {};
  return QString::fromUtf8(guides.at(static_cast<size_t>(lens)).at(static_cast<size_t>(level - 1)));
}

QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values) {
  static const QRegularExpression placeholder(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
  QString out;
  // The end of the last match, where the next stretch of plain text begins. In "the {{lens}} lens"
  // the match covers 4 to 12, so "the " is copied first, then the value, and " lens" after the
  // loop.
  qsizetype from = 0;
  for (auto it = placeholder.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    out += QStringView(text).sliced(from, match.capturedStart() - from);
    const auto value = values.constFind(match.captured(1));
    // Values go straight to the output and are never searched again, so a node title that contains
    // braces cannot pull in another value.
    out += value == values.constEnd() ? match.captured(0) : *value;
    from = match.capturedEnd();
  }
  out += QStringView(text).sliced(from);
  return out;
}

QString levelRule(const LensInfo& lens, int level) {
  // Tested first, so the finest level gets this rule even when it is also level 1. With four kinds
  // the last index is 3, and level 3 lands here.
  if (level >= lens.levelKinds.size() - 1)
    return QStringLiteral("This is the finest level: every child must cite the file that implements it in evidence, and its "
                          "title must be a name, never a file name.");
  if (level == 1) return QStringLiteral("Think in terms of responsibility, not directories.");
  // The level is that of the children, so their parent's kind is one index lower: children of
  // level 2 are told to stay inside the kind at index 1. A level below 1 must not get this far.
  return QStringLiteral("Stay inside this ") + lens.levelKinds.at(level - 1) + QStringLiteral("; do not describe the rest of the project.");
}

QString buildLevelSystemText(const LensInfo& lens, const ExpansionTarget& target) {
  // Has to be a valid index into levelKinds, since at() does not accept one past the end.
  const int childLevel = target.level + 1;
  // All values are computed for the root too, although its template uses only the lens, the child
  // kind and the guide. The max limits children and is set apart from kMaxEvidenceHints, which
  // limits paths.
  const QHash<QString, QString> values = {
      {QStringLiteral("lens"), lens.label},
      {QStringLiteral("kind"), target.kind},
      {QStringLiteral("title"), target.title},
      {QStringLiteral("childKind"), lens.levelKinds.at(childLevel)},
      {QStringLiteral("childGuide"), childGuide(lens.lens, childLevel)},
      {QStringLiteral("levelRule"), levelRule(lens, childLevel)},
      {QStringLiteral("max"), QStringLiteral("12")},
  };
  const QString& task = target.level == 0 ? rootTaskTemplate() : expandTaskTemplate();
  return introParagraph() + QStringLiteral("\n\n") + fillPlaceholders(task, values);
}

// Names only the kind; the children it speaks of come from existingChildrenLine, with the keys the
// model is asked to keep.
QString revisitParagraph(const ExpansionTarget& target) {
  return fillPlaceholders(
      QStringLiteral("This {{kind}} was analysed before; the message lists the children it has on the map. Check them against "
                     "the code as it is now. Then finish as usual: map_add_nodes with every child that belongs here, keeping the "
                     "key of each one still there, or map_declare_leaf."),
      {{QStringLiteral("kind"), target.kind}});
}

QString buildTaskText(const LensInfo& lens, const ExpansionTarget& target, const QString& digest) {
  const QString childKind = lens.levelKinds.at(target.level + 1);
  QStringList lines;
  // The empty string at the end puts a blank line between the digest and the task.
  lines << QStringLiteral("Project digest:") << digest.trimmed() << QString();
  lines << QStringLiteral("Lens: ") + lens.label + QStringLiteral(" (") + lens.levelKinds.join(QStringLiteral(" > ")) + QStringLiteral(").");
  lines << QStringLiteral("Expand: ") + target.kind + u' ' + quoted(target.title) + QStringLiteral(" (key ") + target.key + QStringLiteral(").");
  if (!target.ancestors.empty()) {
    QStringList ancestors;
    // The ancestors arrive root first, so the line reads from the outside in, such as: project
    // "Shop" > layer "Storage".
    for (const AncestorEntry& ancestor : target.ancestors) ancestors << ancestor.kind + u' ' + quoted(ancestor.title);
    lines << QStringLiteral("It sits under: ") + ancestors.join(QStringLiteral(" > ")) + u'.';
  }
  if (!target.siblingKeys.isEmpty())
    lines << QStringLiteral("Its siblings already on the map (do not repeat them): ") + target.siblingKeys.join(QStringLiteral(", ")) + u'.';
  // Checked here rather than by the caller, so refused paths never enter the message, and the line
  // is dropped when none is left.
  const QStringList hints = checkedEvidenceHints(target.evidenceHints);
  if (!hints.isEmpty())
    lines << QStringLiteral("Where it and its parent were found (a place to start, not a limit): ") + hints.join(QStringLiteral(", ")) + u'.';
  lines << QStringLiteral("Children get kind ") + quoted(childKind) +
               QStringLiteral(" and a key of lower-case dotted words, such as ") + quoted(childKind + QStringLiteral(".storage")) + u'.';
  return lines.join(u'\n');
}

// Expects at least one child, as the sentence has no wording for an empty list. A child reads:
// module.store "Store" (Keeps the maps), with the brackets left out when it has no detail.
QString existingChildrenLine(const std::vector<AnalysedNode>& existing) {
  QStringList children;
  for (const AnalysedNode& child : existing) {
    QString text = child.key + u' ' + quoted(child.title);
    if (!child.detail.isEmpty()) text += QStringLiteral(" (") + child.detail + u')';
    children << text;
  }
  return QStringLiteral("Already beneath it from an earlier analysis: ") + children.join(QStringLiteral(", ")) + u'.';
}

// Adds the tool preamble itself, whereas buildLevelSystemText returns its text without one.
QString digestSystemPrompt() {
  return withToolPreamble(ToolInstructions{
      introParagraph() +
      QStringLiteral("\n\nTask: write the project digest. Call code_manifest first. If it does not tell you what the project is "
                     "for, read its README or its main entry point with code_read_file, a few dozen lines at most. Then answer in "
                     "plain text, under 200 words, with: what the project is for; its languages and build system; its entry "
                     "points; and its top-level shape in terms of what the parts DO, not what their folders are called. Later "
                     "requests will see only this digest, not the files you read, so be specific. Do not call map_add_nodes or "
                     "map_declare_leaf.")});
}

QStringList checkedEvidenceHints(const QStringList& hints) {
  QStringList checked;
  for (const QString& hint : hints) {
    QString path;
    try {
      path = normaliseProjectPath(hint);
    } catch (const SandboxViolation&) {
      // Only a path that breaks the rules is skipped; any other exception leaves the function.
      continue;
    }
    // Compared after normalising, so two spellings that come out as the same path count once.
    if (path.isEmpty() || checked.contains(path)) continue;
    checked << path;
    if (checked.size() == kMaxEvidenceHints) break;
  }
  return checked;
}

std::optional<QString> mapLanguageInstruction(const std::optional<QString>& language) {
  // One letter and 1 to 39 further characters make the 2 to 40. Digits, quotes and line breaks
  // fail the form, which keeps the name a short phrase inside the prompt sentence.
  static const QRegularExpression form(QStringLiteral("^[\\p{L}][\\p{L} ()-]{1,39}$"));
  // An absent language becomes an empty name, which the form then refuses. Trimming comes first,
  // so blanks around a name neither fail it nor count towards its length.
  const QString name = language.value_or(QString()).trimmed();
  if (name.compare(QStringLiteral("English"), Qt::CaseInsensitive) == 0 || !form.match(name).hasMatch()) return std::nullopt;
  return QStringLiteral("Map language: write every title, detail and reason in ") + name +
         QStringLiteral(". A name taken from the code (a class, a function, a file, a package, a product) is never translated: "
                        "keep it exactly as the code spells it. Keys, kinds and paths stay as they are.");
}

} // namespace corvane
