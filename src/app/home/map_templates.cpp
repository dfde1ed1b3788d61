/*
 * Builds new map documents, either from one of four fixed outlines or from a single titled root.
 * An outline is a plain tree of titles and optional notes without ids; buildTemplateDocument walks
 * it and gives each node its id, its parent and the shared time. A MapTemplate holds a function
 * that makes the outline and walks it anew, so two maps made from one template share no ids. The
 * nodes leave here without a position, and a caller that needs one has to place them.
 */
#include "app/home/map_templates.h"

#include <QUuid>

namespace corvane {

namespace {

// A random UUID as 36 characters with hyphens; the map, its sheet and its nodes all take their ids
// from here.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Leaves the note absent, so the writer does not touch the node's noteHtml.
TemplateOutline node(QString title, QList<TemplateOutline> children = {}) { return {std::move(title), std::nullopt, std::move(children)}; }

TemplateOutline noted(QString title, QString note, QList<TemplateOutline> children = {}) {
  return {std::move(title), std::move(note), std::move(children)};
}

// The root title also becomes the title of the map and its sheet, so a map made from this starts
// out as "Topic" until it is renamed. The tree gives 8 nodes: the root, five branches and one
// child each under "Key concepts" and "Questions to answer".
TemplateOutline studyOutline() {
  return noted(QStringLiteral("Topic"),
               QStringLiteral("Rename this to whatever you are studying, then ask this node a question to get started."),
               {noted(QStringLiteral("Key concepts"), QStringLiteral("The handful of ideas everything else hangs off."),
                      {node(QStringLiteral("Concept 1"))}),
                noted(QStringLiteral("Definitions"), QStringLiteral("Terms you must be able to state precisely.")),
                noted(QStringLiteral("Examples"), QStringLiteral("Concrete cases. If you cannot give one, you do not know it yet.")),
                noted(QStringLiteral("Questions to answer"),
                      QStringLiteral("Park what you do not understand here. Ask the node."),
                      {node(QStringLiteral("What am I still unsure about?"))}),
                noted(QStringLiteral("Sources"), QStringLiteral("Where this came from \u2014 lectures, papers, links."))});
}

// The notes sit on the root and on the leaves; the four headings in between have none. With seven
// leaves that makes 12 nodes.
TemplateOutline tourOutline() {
  return noted(
      QStringLiteral("How Corvane works"),
      QStringLiteral("A short tour. Select any node below and open its AI chat \u2014 the answer will be about that node, "
                     "not the whole map."),
      {node(QStringLiteral("Every node is an AI context"),
            {noted(QStringLiteral("Ask about one idea"),
                   QStringLiteral("Chat scoped to a single node: no noise from the rest of the map.")),
             noted(QStringLiteral("Notes stay attached"),
                   QStringLiteral("Generated explanations are pinned to the node they explain, instead of scrolling "
                                  "away in a transcript."))}),
       node(QStringLiteral("AI can restructure the map"),
            {noted(QStringLiteral("Review before it lands"),
                   QStringLiteral("Suggested edits are shown first. Apply or discard them as one batch \u2014 and undo "
                                  "is a single step."))}),
       node(QStringLiteral("It works offline"),
            {noted(QStringLiteral("Local model"),
                   QStringLiteral("Point the app at Ollama or LM Studio and nothing leaves your machine.")),
             noted(QStringLiteral("Search by meaning"),
                   QStringLiteral("Semantic search runs on-device, so it works with the network off."))}),
       node(QStringLiteral("Your data is yours"),
            {noted(QStringLiteral("Encrypted at rest"), QStringLiteral("The database is AES-256 encrypted with your passphrase.")),
             noted(QStringLiteral("Stored on your device"),
                   QStringLiteral("Maps live in a local database \u2014 no account, no cloud sync."))})});
}

// "Arguments", "Argument 1" and "Evidence" are nested, so this tree reaches three levels below its
// root, while the other branches stop at the first.
TemplateOutline readingOutline() {
  return noted(
      QStringLiteral("Book / paper"),
      QStringLiteral("Rename to the title. Read actively: fill Arguments and Counterpoints as you go."),
      {noted(QStringLiteral("Thesis"), QStringLiteral("What is the author actually claiming? One sentence.")),
       noted(QStringLiteral("Arguments"), QStringLiteral("The steps that support the thesis."),
             {node(QStringLiteral("Argument 1"),
                   {noted(QStringLiteral("Evidence"),
                          QStringLiteral("What backs this up \u2014 and how strong is it really?"))})}),
       noted(QStringLiteral("Counterpoints"), QStringLiteral("Where it is weak, or what it ignores. The most valuable branch.")),
       noted(QStringLiteral("Key terms"), QStringLiteral("Vocabulary you need to follow the argument.")),
       noted(QStringLiteral("My takeaways"), QStringLiteral("What you would keep if you forgot everything else."))});
}

TemplateOutline decisionOutline() {
  // Gives every option the same two children, so a further option takes just one more call in the
  // list below.
  const auto option = [](const QString& title) {
    return node(title, {node(QStringLiteral("Pros")), node(QStringLiteral("Cons"))});
  };
  // The title "Decision" stands on the root and again on a branch. That does no harm, since nodes
  // are told apart by id and never by title.
  return noted(
      QStringLiteral("Decision"),
      QStringLiteral("Rename to the decision you are making. Write the goal before the options \u2014 it stops you "
                     "rationalising a choice you already made."),
      {noted(QStringLiteral("Goal"), QStringLiteral("What does a good outcome actually look like?")),
       noted(QStringLiteral("Constraints"), QStringLiteral("Time, money, people, anything non-negotiable.")),
       node(QStringLiteral("Options"), {option(QStringLiteral("Option A")), option(QStringLiteral("Option B"))}),
       noted(QStringLiteral("Trade-offs"), QStringLiteral("What you are giving up whichever way you go.")),
       noted(QStringLiteral("Decision"), QStringLiteral("The call, and the reason \u2014 so future-you knows why.")),
       noted(QStringLiteral("Next steps"), QStringLiteral("The first concrete action."))});
}

// Takes the outline as a plain function pointer, which the lambda can keep by value. No tree is
// built until the builder runs, and it is built again on every run.
MapTemplate makeTemplate(QString id, QString title, QString description, TemplateIcon icon,
                         TemplateOutline (*outline)()) {
  return {std::move(id), std::move(title), std::move(description), icon, [outline] {
            const TemplateOutline root = outline();
            return buildTemplateDocument(root.title, root);
          }};
}

// Flattens an outline into a list of nodes that share one map id, one sheet id and one time. The
// list grows through the recursion and is moved into the document at the end.
struct OutlineWriter {
  QString mapId;
  QString sheetId;
  QDateTime now;
  QList<MapNode> nodes;

  // The caller chooses nodeId, because it is needed outside this call as well: the sheet names the
  // root's id. The study outline comes out as Topic, Key concepts, Concept 1, Definitions and so
  // on.
  void addOutlineNode(const TemplateOutline& outline, const QString& nodeId, const std::optional<QString>& parentId) {
    MapNode added;
    added.id = nodeId;
    added.mapId = mapId;
    added.sheetId = sheetId;
    added.parentId = parentId;
    added.text = outline.title;
    // The note becomes the body of the paragraph as it stands, so outlines have to write their
    // notes as HTML text.
    if (outline.note) added.noteHtml = QStringLiteral("<p>") + *outline.note + QStringLiteral("</p>");
    added.createdAt = now;
    added.modifiedAt = now;
    // Appending before the loop puts a parent ahead of its descendants. The node is moved from
    // here, which is why the children are given nodeId and not added.id.
    nodes.append(std::move(added));
    for (const TemplateOutline& child : outline.children) addOutlineNode(child, newId(), nodeId);
  }
};

} // namespace

const QList<MapTemplate>& mapTemplates() {
  // Built on the first call and kept for the rest of the program, so references to the list and
  // its entries stay valid between calls.
  static const QList<MapTemplate> templates{
      makeTemplate(QStringLiteral("study"), QStringLiteral("Study / revision map"),
                   QStringLiteral("Key concepts, definitions, examples, open questions"), TemplateIcon::schoolCap,
                   studyOutline),
      makeTemplate(QStringLiteral("tour"), QStringLiteral("How Corvane works"),
                   QStringLiteral("A short tour \u2014 try asking one of its nodes a question"), TemplateIcon::compass,
                   tourOutline),
      makeTemplate(QStringLiteral("reading"), QStringLiteral("Book / paper notes"),
                   QStringLiteral("Thesis, arguments, evidence, counterpoints, takeaways"), TemplateIcon::openBook,
                   readingOutline),
      makeTemplate(QStringLiteral("decision"), QStringLiteral("Project / decision map"),
                   QStringLiteral("Goal, options, trade-offs, decision, next steps"), TemplateIcon::forkingRoute,
                   decisionOutline),
  };
  return templates;
}

MapDocument buildTemplateDocument(const QString& mapTitle, const TemplateOutline& root) {
  // The time is taken once, so the map and all its nodes have equal created and modified times.
  OutlineWriter writer{newId(), newId(), QDateTime::currentDateTime(), {}};
  // Made before the walk because two places need the same value: the root node as its id, and the
  // sheet as the reference to its root.
  const QString rootId = newId();
  writer.addOutlineNode(root, rootId, std::nullopt);

  MapDocument document;
  document.id = writer.mapId;
  document.title = mapTitle;
  document.sourceFormat = SourceFormat::native;
  document.createdAt = writer.now;
  document.modifiedAt = writer.now;
  document.sheets = {MapSheet{writer.sheetId, writer.mapId, mapTitle, rootId, 0}};
  // The ids and the time were copied above, so just the node list is moved out of the writer.
  document.nodes = std::move(writer.nodes);
  return document;
}

// Goes through the template path with an outline of one node, so blank maps and template maps have
// the same shape. The name is used as given; trimming it and refusing an empty one is left to
// trimmedMapName.
MapDocument newMapDocument(const QString& name) { return buildTemplateDocument(name, TemplateOutline{name, std::nullopt, {}}); }

std::optional<QString> trimmedMapName(const QString& entered) {
  QString name = entered.trimmed();
  // "  Plan " comes back as "Plan", while three spaces come back as nothing.
  if (name.isEmpty()) return std::nullopt;
  return name;
}

} // namespace corvane
