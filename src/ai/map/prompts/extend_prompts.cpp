/*
 * Builds the system prompts that ask a model for a "mapEdits" JSON block, for one node or for a
 * whole map, and the fixed user messages sent with them. Each main builder appends to one string:
 * role, context from the node or map outline code, papers, a filled example, rules and last a
 * paper hint. The plain builders share a strict opening and allow four actions; the expert ones
 * share an action list and a rule tail and offer six. The temp id variants call an expert builder
 * and append one paragraph. No state is kept between calls.
 */
#include "ai/map/prompts/extend_prompts.h"

#include "ai/map/prompts/map_outline.h"
#include "ai/map/prompts/node_context.h"
#include "ai/map/prompts/papers_block.h"
#include "ai/map/prompts/prompt_text.h"
#include "ai/map/prompts/tool_preamble.h"

namespace corvane {

namespace {

// Opens both plain prompts. It speaks of the format "shown below", so a builder that starts with
// it has to write the example block further down.
const QString jsonEmitterOpening = QStringLiteral(
    "You are a mind-map assistant. Your ONLY task is to output a single JSON object in the exact format shown below. Do "
    "NOT use any other JSON structure. Do NOT invent field names or action names.");

// renameNode and deleteNode are offered here and not in the plain prompts. The expert examples
// show just the other four actions, so this list is the one place where the model learns of these
// two.
const QString expertActionChoice = QStringLiteral(
    "Choose the action type that best fits the content:\n"
    "  \u2022 addChild    \u2014 a new distinct sub-concept worth its own node\n"
    "  \u2022 appendDetail\u2014 a short factual definition or description (\u22642 sentences)\n"
    "  \u2022 appendNote  \u2014 a longer analysis, caveat, source citation, or research note\n"
    "  \u2022 setLink     \u2014 an authoritative reference URL\n"
    "  \u2022 renameNode  \u2014 rename an existing node to a clearer label\n"
    "  \u2022 deleteNode  \u2014 remove a node that is redundant or incorrect\n");

// Opens the code fence and the "mapEdits" array; exampleClosing ends both. The builders write the
// entries in between, each ending in a comma except the last, so the example stays well-formed
// JSON. A new entry put at the end has to move that comma.
const QString exampleOpening = QStringLiteral("```json\n{\"mapEdits\":[\n");
const QString exampleClosing = QStringLiteral("]}\n```\n");

// The example link: an address on the domain reserved for documentation, so it never names a
// real site the model could copy.
const QString placeholderReferenceUrl = QStringLiteral("https://example.com/reference");

// Here the model counts instead of naming: with three addChild entries, "t1" to "t3" can be used
// as parentId and "t4" cannot. In the expert example the second addChild carries no tempId, yet
// under this rule it is "t2". Code that reads the answer has to number the addChild entries the
// same way.
const QString numberedTempIdsParagraph = QStringLiteral(
    "\n\nIMPORTANT about IDs: the addChild entries in your \"mapEdits\" array are numbered in order \u2014 the first is "
    "\"t1\", the second \"t2\", and so on. To nest under a node you are adding in this same block, set parentId to that "
    "number (\"t1\", \"t2\", \u2026). Otherwise set parentId to a real ID copied from the outline above. Never use a number "
    "higher than the count of addChild entries you emit.");

// Here the model names its own nodes: an addChild with tempId "t1" gets its note from an
// appendNote whose nodeId is "t1". This differs from the numbered paragraph, where position alone
// gives the id, so a prompt should carry one of the two, not both.
const QString explicitTempIdsParagraph = QStringLiteral(
    "\n\nIMPORTANT about IDs: if you add a node with addChild and then want to give that same node a detail or note, you "
    "MUST put a tempId on the addChild and use that EXACT tempId as the nodeId of the appendDetail / appendNote. Every "
    "nodeId must be either an ID copied verbatim from the outline or a tempId you assigned in this block \u2014 never "
    "invent one.");

// %1 names the part of the prompt that holds the ids: "outline" in the node prompt, "context
// above" in the map prompt. Both builders must call arg, or the model would read a literal %1.
const QString expertRulesTail = QStringLiteral(
    "  \u2022 parentId / nodeId must be an exact ID from the map %1 or a tempId you assigned.\n"
    "  \u2022 Never invent a nodeId.\n"
    "  \u2022 text for appendDetail / appendNote must be plain text (no HTML or markdown).\n"
    "  \u2022 Only set a link when you are confident the URL is real and authoritative.\n");

// Adds the citation pattern to the example note only when papers were passed, so the example does
// not ask for arXiv ids the prompt never gave. It tests whether the optional is set, not its text,
// so an empty string still counts as papers.
QString citation(const std::optional<QString>& papers) { return papers ? QStringLiteral(" (arXiv:ID)") : QString(); }

QString quoted(const QString& text) { return u'"' + text + u'"'; }

} // namespace

// Ties everything to one node: its text and id are repeated in the heading, the format line, the
// example and the rules. The rules accept no other existing id, so new nodes go under this node or
// under a child added in the same block.
QString buildNodeExtendPrompt(const NodeExtendPromptInput& input) {
  const QString text = input.node.text;
  // The node context and the outline shorten ids with the same function, so the id in the example
  // matches the one printed there. Using the full id here would show the model two spellings of
  // one node.
  const QString id = shortNodeId(input.node.id);
  QString prompt = jsonEmitterOpening;
  prompt += QStringLiteral("\n\n## Node to expand: ") + quoted(text) + u'\n';
  prompt += QStringLiteral("Node ID: ") + id + u'\n';
  // The context comes back without trailing white space, so the blank line before the next section
  // is added here.
  prompt += buildNodeContext(input.nodes, input.node) + QStringLiteral("\n\n");
  writePapersBlock(prompt, input.papers);
  prompt += QStringLiteral("## REQUIRED OUTPUT FORMAT\n");
  // These four action names are listed again in the rules below, and the two lists have to stay
  // the same. setLink is allowed although the example does not show it.
  prompt += QStringLiteral("Output ONLY this JSON about ") + quoted(text) + QStringLiteral(" (node ") + id +
            QStringLiteral("). Replace the placeholder strings with real content specific to ") + quoted(text) +
            QStringLiteral(". Use ONLY these action values: addChild, appendDetail, appendNote, setLink.\n");
  prompt += exampleOpening;
  const QString ordinals[] = {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")};
  // Writes three addChild entries with matching ordinals and temp ids: i = 0 gives "First subtopic
  // of ..." with "t1", i = 2 gives "Third subtopic of ..." with "t3". Each may end in a comma
  // because the detail and note entries follow.
  for (int i = 0; i < 3; ++i) {
    prompt += QStringLiteral("  {\"action\":\"addChild\",\"parentId\":\"") + id + QStringLiteral("\",\"text\":\"") +
              ordinals[i] + QStringLiteral(" subtopic of ") + text + QStringLiteral("\",\"tempId\":\"t") +
              QString::number(i + 1) + QStringLiteral("\"},\n");
  }
  prompt += QStringLiteral("  {\"action\":\"appendDetail\",\"nodeId\":\"") + id +
            QStringLiteral("\",\"text\":\"One or two sentence factual definition of ") + text + QStringLiteral(".\"},\n");
  prompt += QStringLiteral("  {\"action\":\"appendNote\",\"nodeId\":\"") + id +
            QStringLiteral("\",\"text\":\"Longer analysis, key facts, and insights about ") + text + u'.' +
            citation(input.papers) + QStringLiteral("\"}\n");
  prompt += exampleClosing;
  prompt += QStringLiteral("RULES (mandatory):\n  \u2022 ALL edits must be about ") + quoted(text) +
            QStringLiteral(" specifically \u2014 not about the overall map.\n"
                           "  \u2022 The top-level key MUST be \"mapEdits\" (camelCase, exactly as shown).\n"
                           "  \u2022 \"action\" MUST be one of: addChild, appendDetail, appendNote, setLink.\n"
                           "  \u2022 \"parentId\" / \"nodeId\" MUST be \"") +
            id +
            QStringLiteral("\" or a tempId you defined above.\n"
                           "  \u2022 Do NOT use actions named add_child, update, or anything else.\n"
                           "  \u2022 Do NOT invent node IDs \u2014 use only \"") +
            id +
            QStringLiteral("\" and your own tempIds.\n"
                           "  \u2022 \"text\" must be plain text (no HTML, no markdown).\n");
  // The outline comes after the rules and is cut to its first lines, so a large map cannot crowd
  // out the instructions. Since the rules accept only this node's id, ids lost in the cut are not
  // needed for a valid answer.
  prompt += QStringLiteral("\n## Map outline (background context only \u2014 do NOT expand these nodes)\n");
  prompt += capCompactOutline(input.map);
  paperHint(prompt, input.papers);
  return prompt;
}

// Frames the model as an expert on the node within its map and leaves it to pick among the six
// actions. Unlike the plain prompt, it puts the outline before the example and lets edits point at
// any id in that outline.
QString buildExpertNodeExtendPrompt(const NodeExtendPromptInput& input) {
  const QString text = input.node.text;
  const QString id = shortNodeId(input.node.id);
  QString prompt = QStringLiteral("You are an expert assistant focused on the node ") + quoted(text) +
                   QStringLiteral(" within the mind map ") + quoted(input.map.title) +
                   QStringLiteral(". Your goal is to expand the knowledge related to this specific node by adding child "
                                  "nodes, a factual detail, and a research note.");
  prompt += QStringLiteral("\n\n## Node: ") + quoted(text) + u'\n';
  // The brackets match the "[id]" form of the node context and the outline.
  prompt += QStringLiteral("Node ID: [") + id + QStringLiteral("]\n");
  prompt += buildNodeContext(input.nodes, input.node) + QStringLiteral("\n\n");
  writePapersBlock(prompt, input.papers);
  // The full outline is used, not the capped one, because the rules below accept any id from it; a
  // cut outline would hide ids the model may use. The prompt therefore grows with the map.
  prompt += QStringLiteral("## Full map outline (background context)\n") + buildCompactOutline(input.map) + u'\n';
  prompt += QStringLiteral("\nEnrich the subtree of ") + quoted(text) +
            QStringLiteral(" by including a JSON code block.\n") + expertActionChoice + u'\n';
  prompt += exampleOpening;
  prompt += QStringLiteral("  {\"action\":\"addChild\",\"parentId\":\"") + id +
            QStringLiteral("\",\"text\":\"Subtopic\",\"tempId\":\"t1\"},\n");
  // Shows nesting: the parentId is the temp id of the entry just above, so that entry has to keep
  // "t1". This one has no tempId because no later entry refers to it.
  prompt += QStringLiteral("  {\"action\":\"addChild\",\"parentId\":\"t1\",\"text\":\"Detail\"},\n");
  prompt += QStringLiteral("  {\"action\":\"appendDetail\",\"nodeId\":\"") + id +
            QStringLiteral("\",\"text\":\"Plain-text definition of this node.\"},\n");
  prompt += QStringLiteral("  {\"action\":\"appendNote\",\"nodeId\":\"") + id +
            QStringLiteral("\",\"text\":\"Longer analysis, caveats, or cited sources.") + citation(input.papers) +
            QStringLiteral("\"},\n");
  // The last entry, hence no comma.
  prompt += QStringLiteral("  {\"action\":\"setLink\",\"nodeId\":\"") + id + QStringLiteral("\",\"url\":\"") +
            placeholderReferenceUrl + QStringLiteral("\"}\n");
  prompt += exampleClosing;
  prompt += QStringLiteral("Rules:\n") + expertRulesTail.arg(QStringLiteral("outline"));
  paperHint(prompt, input.papers);
  return prompt;
}

// The paragraph is added after the paper hint, so it is the last thing in the prompt; its "outline
// above" is the full outline the expert prompt has already written.
QString buildExpertNodeExtendPromptWithNumberedTempIds(const NodeExtendPromptInput& input) {
  return buildExpertNodeExtendPrompt(input) + numberedTempIdsParagraph;
}

// As with the numbered variant, the paragraph closes the prompt and relies on the outline written
// before it.
QString buildExpertNodeExtendPromptWithExplicitTempIds(const NodeExtendPromptInput& input) {
  return buildExpertNodeExtendPrompt(input) + explicitTempIdsParagraph;
}

// Works on the whole map, so there is no single id to fill in: the example shows a placeholder,
// and the model has to take real ids from the outline. That outline is written first and uncut,
// with a "Node ID" line under each node it lists.
QString buildMapExtendPrompt(const MapExtendPromptInput& input) {
  // The angle brackets mark this as a slot to fill. The text also tells the model the length the
  // rules ask for, so the two should change together.
  const QString outlineId = QStringLiteral("<8-char-id-from-outline>");
  QString prompt = jsonEmitterOpening;
  prompt += QStringLiteral("\n\n## Mind map: ") + quoted(input.map.title) + u'\n';
  prompt += buildMapOutline(input.map) + QStringLiteral("\n\n");
  writePapersBlock(prompt, input.papers);
  prompt += QStringLiteral("## REQUIRED OUTPUT FORMAT\n");
  prompt += QStringLiteral("Output ONLY this JSON (no other text before or after). Replace placeholder strings with real "
                           "content. Use node IDs from the map outline above as parentId / nodeId values. Use ONLY these "
                           "action values: addChild, appendDetail, appendNote, setLink.\n");
  prompt += exampleOpening;
  prompt += QStringLiteral("  {\"action\":\"addChild\",\"parentId\":\"") + outlineId +
            QStringLiteral("\",\"text\":\"New subtopic\",\"tempId\":\"t1\"},\n");
  prompt += QStringLiteral("  {\"action\":\"addChild\",\"parentId\":\"") + outlineId +
            QStringLiteral("\",\"text\":\"Another new subtopic\",\"tempId\":\"t2\"},\n");
  // Shows that a new node can itself be a parent: "t1" is the first addChild of this example.
  prompt += QStringLiteral("  {\"action\":\"addChild\",\"parentId\":\"t1\",\"text\":\"A subtopic of the first new node\"},\n");
  prompt += QStringLiteral("  {\"action\":\"appendDetail\",\"nodeId\":\"") + outlineId +
            QStringLiteral("\",\"text\":\"Factual definition.\"},\n");
  prompt += QStringLiteral("  {\"action\":\"appendNote\",\"nodeId\":\"") + outlineId +
            QStringLiteral("\",\"text\":\"Analysis or key facts.") + citation(input.papers) + QStringLiteral("\"}\n");
  prompt += exampleClosing;
  // The first rule has no counterpart in the node prompt: it keeps a model from answering with
  // details and notes alone, which would leave the map without new nodes. The action list repeats
  // the one in the format section and has to match it.
  prompt += QStringLiteral(
      "RULES (mandatory):\n"
      "  \u2022 You MUST add at least one new child node (addChild): new subtopics are what expanding the map means. "
      "Details and notes are extra, never instead.\n"
      "  \u2022 The top-level key MUST be \"mapEdits\" (camelCase, exactly as shown).\n"
      "  \u2022 \"action\" MUST be one of: addChild, appendDetail, appendNote, setLink.\n"
      "  \u2022 \"parentId\" / \"nodeId\" MUST be an 8-char id from the outline or a tempId you defined.\n"
      "  \u2022 Do NOT use actions named add_child, update, or anything else.\n"
      "  \u2022 Do NOT invent node IDs \u2014 use only IDs from the map outline.\n"
      "  \u2022 \"text\" must be plain text (no HTML, no markdown).\n");
  paperHint(prompt, input.papers);
  return prompt;
}

// The expert prompt for a whole map. It has the same action list, example shape and rule tail as
// the node version, but uses "<nodeId>" where that one writes a real id.
QString buildExpertMapExtendPrompt(const MapExtendPromptInput& input) {
  QString prompt = QStringLiteral("You are an expert assistant focused on the mind map ") + quoted(input.map.title) +
                   QStringLiteral(". Your goal is to expand the knowledge in this mind map by adding child nodes, "
                                  "factual details, and research notes.");
  // The outline ends without a line break, so the three breaks here leave two blank lines before
  // the papers or the task.
  prompt += QStringLiteral("\n\n") + buildMapOutline(input.map) + QStringLiteral("\n\n\n");
  writePapersBlock(prompt, input.papers);
  prompt += QStringLiteral("Enrich this mind map by including a JSON code block.\n") + expertActionChoice + u'\n';
  prompt += exampleOpening;
  prompt += QStringLiteral("  {\"action\":\"addChild\",\"parentId\":\"<nodeId>\",\"text\":\"Subtopic\",\"tempId\":\"t1\"},\n"
                           "  {\"action\":\"addChild\",\"parentId\":\"t1\",\"text\":\"Detail\"},\n"
                           "  {\"action\":\"appendDetail\",\"nodeId\":\"<nodeId>\",\"text\":\"Plain-text definition.\"},\n");
  prompt += QStringLiteral("  {\"action\":\"appendNote\",\"nodeId\":\"<nodeId>\",\"text\":\"Analysis, caveats, cited sources.") +
            citation(input.papers) + QStringLiteral("\"},\n");
  prompt += QStringLiteral("  {\"action\":\"setLink\",\"nodeId\":\"<nodeId>\",\"url\":\"") + placeholderReferenceUrl +
            QStringLiteral("\"}\n");
  prompt += exampleClosing;
  // Names the placeholder outright, because the example repeats "<nodeId>" and a model could copy
  // it as it stands. The filled rule tail then reads "an exact ID from the map context above or a
  // tempId you assigned".
  prompt += QStringLiteral("Rules:\n"
                           "  \u2022 <nodeId> above is a PLACEHOLDER. Replace it with a real 8-character ID copied from "
                           "the map context. Never output the literal text \"<nodeId>\".\n") +
            expertRulesTail.arg(QStringLiteral("context above"));
  paperHint(prompt, input.papers);
  return prompt;
}

// The appended paragraph speaks of the "outline above"; here that is the map context near the top
// of the prompt.
QString buildExpertMapExtendPromptWithNumberedTempIds(const MapExtendPromptInput& input) {
  return buildExpertMapExtendPrompt(input) + numberedTempIdsParagraph;
}

// Shares the map prompt with the numbered variant; only the closing paragraph differs.
QString buildExpertMapExtendPromptWithExplicitTempIds(const MapExtendPromptInput& input) {
  return buildExpertMapExtendPrompt(input) + explicitTempIdsParagraph;
}

// Holds no node text or id: which node is meant comes from the system prompt alone, so this
// message makes sense only together with a node prompt.
QString nodeExtendUserMessage() {
  return QStringLiteral("Expand this node with comprehensive knowledge. Add child nodes for key subtopics, provide a "
                        "concise factual definition as the node detail, and include a research note with key facts, "
                        "context, and relevant insights.");
}

// Asks for children "under relevant parent nodes", since the map prompt, unlike the node one, does
// not fix a parent.
QString mapExtendUserMessage() {
  return QStringLiteral("Expand this mind map with comprehensive knowledge. Add child nodes for key subtopics under "
                        "relevant parent nodes, provide concise factual definitions as node details, and include research "
                        "notes with key facts, context, and relevant insights.");
}

// The instructions go after the finished prompt, because "as specified above" points back to its
// format and rules. They set an order: search, read the abstracts by id, then answer with the
// edits. A paper becomes an ordinary addChild whose text holds title and arXiv id, so no extra
// action is needed.
QString withArticleToolsForExtend(const QString& systemPrompt) {
  return withToolPreamble(
      {systemPrompt +
       QStringLiteral("\n\nBefore you answer, call arxiv_search_papers for this topic; one or two searches are enough. Then "
                      "call arxiv_get_papers with the arXiv ids of the papers you will use, to read their abstracts. Then "
                      "answer with the map edits as specified above. To add a paper as a child, put its title and arXiv id "
                      "in the text, e.g. \"Attention Is All You Need (arXiv:1706.03762)\"; name only papers a tool "
                      "returned, never one from memory.")});
}

} // namespace corvane
