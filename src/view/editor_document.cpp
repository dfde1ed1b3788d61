/*
 * Converts stored HTML into a list of attributed inserts for the editor, and back into HTML.
 * Reading runs through walkHtmlSubset, whose text and break callbacks feed append; writing splits
 * the inserts at newlines into lines of runs and wraps each run in tags. Background colours are
 * written only as a plain mark tag, so the colour value does not survive the way back.
 */
#include "view/editor_document.h"

#include "model/html_subset_text.h"
#include "view/html_subset_walker.h"
#include "view/link_scheme.h"

namespace corvane {

void EditorDocument::append(const QString& text, const TextAttributes& attributes) {
  if (text.isEmpty()) return;
  // Only the last insert is compared, which is enough because inserts are added at the end alone.
  if (!operations.isEmpty() && operations.last().attributes == attributes) {
    operations.last().text += text;
    return;
  }
  operations.append({text, attributes});
}

QString EditorDocument::plainText() const {
  QString text;
  for (const EditorInsert& op : operations) text += op.text;
  return text;
}

nlohmann::ordered_json EditorDocument::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  for (const EditorInsert& op : operations) {
    nlohmann::ordered_json entry;
    entry["insert"] = op.text.toStdString();
    if (!op.attributes.isEmpty()) entry["attributes"] = op.attributes.toJson();
    json.push_back(std::move(entry));
  }
  return json;
}

QString EditorDocument::toJsonText() const { return QString::fromStdString(toJson().dump()); }

EditorDocument htmlToEditorDocument(const QString& html) {
  EditorDocument document;
  bool atLineStart = true;
  walkHtmlSubset(html, {
      .text = [&](const QString& text, const TextAttributes& attributes) {
        document.append(text, attributes);
        // Any text counts, even a single space between two tags, so the next break is kept.
        atLineStart = false;
      },
      // No two breaks in a row and never a break first: empty paragraphs collapse.
      .lineBreak = [&] {
        if (!atLineStart) document.append(QStringLiteral("\n"));
        atLineStart = true;
      },
  });
  // Added even after a closing break, so one paragraph holding "a" reads as "a\n\n";
  // editorDocumentToHtml drops the surplus empty line.
  document.append(QStringLiteral("\n"));
  return document;
}

EditorDocument buildEditorDocument(const std::optional<QString>& storedText) {
  if (!storedText || storedText->trimmed().isEmpty()) return {};
  return htmlToEditorDocument(*storedText);
}

namespace {

struct TextRun {
  QString text;
  TextAttributes attributes;
};

QString wrap(const QString& inner, const char* tag) {
  return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), inner);
}

QString runToHtml(const TextRun& run) {
  const TextAttributes& a = run.attributes;
  // Escaped before any wrapping, or the tags added below would be escaped too. Bold ends up
  // innermost and the link outermost.
  QString html = escapeHtmlText(run.text);
  if (a.bold) html = wrap(html, "b");
  if (a.italic) html = wrap(html, "i");
  if (a.underline) html = wrap(html, "u");
  if (a.strike) html = wrap(html, "s");
  if (!a.background.isEmpty()) html = wrap(html, "mark");
  // A link with a refused scheme loses only its anchor; the text and its other formatting stay.
  if (!a.link.isEmpty() && isAllowedLinkScheme(a.link))
    html = QStringLiteral("<a href=\"%1\">%2</a>").arg(escapeHtmlText(a.link.trimmed()), html);
  return html;
}

} // namespace

QString editorDocumentToHtml(const EditorDocument& document) {
  QList<QList<TextRun>> lines(1);
  for (const EditorInsert& op : document.operations) {
    const QStringList pieces = op.text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      // Each piece after the first follows a newline: "a\nb" puts "b" on a new line, while "\n"
      // alone splits into two empty pieces and opens a line without adding a run.
      if (i > 0) lines.append(QList<TextRun>());
      if (!pieces[i].isEmpty()) lines.last().append({pieces[i], op.attributes});
    }
  }
  while (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();

  QString html;
  for (const QList<TextRun>& line : lines) {
    html += QLatin1String("<p>");
    for (const TextRun& run : line) html += runToHtml(run);
    html += QLatin1String("</p>");
  }
  // One line is always kept, so a document without text arrives here as a single empty paragraph.
  return html == QLatin1String("<p></p>") ? QString() : html;
}

} // namespace corvane
