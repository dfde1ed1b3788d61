/*
 * Builds a node tree from the events md4c reports while it parses. The enter and leave callbacks
 * open and close levels on the stack of a TreeBuilder, handed through as userdata, and onText adds
 * leaves to the innermost open node. Each open needs its matching close, so a block type skipped
 * on entering is skipped on leaving too. The text goes to md4c as UTF-8 and comes back as QString
 * copies.
 */
#include "view/markdown_tree.h"

#include <md4c.h>

#include <QByteArray>
#include <QHash>

namespace corvane {

// Relies on the order of the enum: the block kinds stand before text, and mathBlock is the one
// block kind after it.
bool MarkdownNode::isBlock() const { return kind < MarkdownKind::text || kind == MarkdownKind::mathBlock; }

QString plainContent(const MarkdownNode& node) {
  // The node's own text comes first, then its children in order. Break nodes carry no text, so
  // they add nothing here.
  QString text = node.text;
  for (const MarkdownNode& child : node.children) text += plainContent(child);
  return text;
}

namespace {

QString decodeEntity(const QString& entity) {
  static const QHash<QString, QString> named = {
      {QStringLiteral("&amp;"), QStringLiteral("&")},  {QStringLiteral("&lt;"), QStringLiteral("<")},
      {QStringLiteral("&gt;"), QStringLiteral(">")},   {QStringLiteral("&quot;"), QStringLiteral("\"")},
      {QStringLiteral("&apos;"), QStringLiteral("'")}, {QStringLiteral("&nbsp;"), QString(QChar(0xA0))},
  };
  if (const auto it = named.constFind(entity); it != named.constEnd()) return *it;
  if (entity.startsWith(QLatin1String("&#"))) {
    bool ok = false;
    const bool hex = entity.size() > 2 && (entity.at(2) == QLatin1Char('x') || entity.at(2) == QLatin1Char('X'));
    // Cuts off the prefix and the semicolon: "&#x41;" has 6 characters, so 2 are taken from
    // position 3, "41" in base 16, which is "A"; "&#65;" gives 2 from position 2.
    const uint code = entity.mid(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
    if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
      const char32_t point = code;
      return QString::fromUcs4(&point, 1);
    }
    // Zero, surrogates, values past the Unicode range and unreadable numbers become the
    // replacement character.
    return QString(QChar(0xFFFD));
  }
  // A named entity outside the table stays as written.
  return entity;
}

QString attributeText(const MD_ATTRIBUTE& attribute) {
  QString text;
  // The offsets are byte positions and end with one equal to the size, so the entry at i + 1
  // exists for each piece and an empty attribute gives no pieces.
  for (unsigned i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
    const MD_OFFSET from = attribute.substr_offsets[i];
    const QString piece = QString::fromUtf8(attribute.text + from, attribute.substr_offsets[i + 1] - from);
    text += attribute.substr_types[i] == MD_TEXT_ENTITY ? decodeEntity(piece) : piece;
  }
  return text;
}

// Deeper markup is flattened: the tree's copies, destruction and every writer recurse once per
// level, so nesting stops here and what lies deeper joins plain paragraphs of the deepest level.
constexpr qsizetype kMaxNesting = 256;

// Tells whether a flattened block may get a paragraph of its own under this kind; in a paragraph,
// heading or cell its text joins the node directly.
bool holdsBlocks(MarkdownKind kind) {
  switch (kind) {
    case MarkdownKind::document:
    case MarkdownKind::blockquote:
    case MarkdownKind::bulletList:
    case MarkdownKind::orderedList:
    case MarkdownKind::listItem:
    case MarkdownKind::table:
    case MarkdownKind::tableRow: return true;
    default: return false;
  }
}

struct TreeBuilder {
  MarkdownNode root;
  // The open nodes from the root down, as pointers into their parents' child lists. Appending may
  // move a list's elements, but only the innermost open node gets new children, and its earlier
  // children are closed by then, so no pointer held here goes stale. The first one points into the
  // builder itself, so a builder must not be copied or moved.
  QList<MarkdownNode*> stack{&root};
  // Levels md4c opened past the limit, and the paragraph their text goes to.
  int flattened = 0;
  MarkdownNode* flatParagraph = nullptr;

  void open(MarkdownKind kind) {
    MarkdownNode* parent = stack.last();
    // The root counts as one entry, so 256 levels fit below it. Past that nothing is pushed, and
    // the stack's last node stays the parent of all deeper content.
    if (stack.size() > kMaxNesting) {
      ++flattened;
      // Each block past the limit starts a new paragraph, so the texts of two deep blocks stay
      // apart. Spans only raise the counter.
      if (kind < MarkdownKind::text && holdsBlocks(parent->kind)) {
        parent->children.append(MarkdownNode{MarkdownKind::paragraph});
        flatParagraph = &parent->children.last();
      }
      return;
    }
    parent->children.append(MarkdownNode{kind});
    stack.append(&parent->children.last());
  }
  void close() {
    if (flattened > 0) {
      // Back at the limit, text goes to the deepest real node again.
      if (--flattened == 0) flatParagraph = nullptr;
      return;
    }
    if (stack.size() > 1) stack.removeLast();
  }
  void addText(MarkdownKind kind, const QString& text) {
    QList<MarkdownNode>& children = (flatParagraph ? flatParagraph : stack.last())->children;
    // md4c hands over one run of text in several pieces, for example around an entity. They are
    // joined into one node, so that a later search for a token sees the run whole.
    if (kind == MarkdownKind::text && !children.isEmpty() && children.last().kind == MarkdownKind::text) {
      children.last().text += text;
      return;
    }
    children.append(MarkdownNode{kind, text});
  }
};

MarkdownKind blockKind(MD_BLOCKTYPE type) {
  switch (type) {
    case MD_BLOCK_DOC: return MarkdownKind::document;
    case MD_BLOCK_QUOTE: return MarkdownKind::blockquote;
    case MD_BLOCK_UL: return MarkdownKind::bulletList;
    case MD_BLOCK_OL: return MarkdownKind::orderedList;
    case MD_BLOCK_LI: return MarkdownKind::listItem;
    case MD_BLOCK_HR: return MarkdownKind::rule;
    case MD_BLOCK_H: return MarkdownKind::heading;
    case MD_BLOCK_CODE: return MarkdownKind::codeBlock;
    case MD_BLOCK_TABLE: return MarkdownKind::table;
    case MD_BLOCK_TR: return MarkdownKind::tableRow;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD: return MarkdownKind::tableCell;
    default: return MarkdownKind::paragraph;
  }
}

int enterBlock(MD_BLOCKTYPE type, void* detail, void* userdata) {
  auto* builder = static_cast<TreeBuilder*>(userdata);
  // The root already stands for the document, and the table's head and body get no level, so rows
  // are direct children of the table. Returning 0 tells md4c to go on.
  if (type == MD_BLOCK_DOC || type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY) return 0;
  builder->open(blockKind(type));
  if (type == MD_BLOCK_H) builder->stack.last()->level = static_cast<MD_BLOCK_H_DETAIL*>(detail)->level;
  return 0;
}

int leaveBlock(MD_BLOCKTYPE type, void*, void* userdata) {
  if (type == MD_BLOCK_DOC || type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY) return 0;
  static_cast<TreeBuilder*>(userdata)->close();
  return 0;
}

int enterSpan(MD_SPANTYPE type, void* detail, void* userdata) {
  auto* builder = static_cast<TreeBuilder*>(userdata);
  switch (type) {
    case MD_SPAN_EM: builder->open(MarkdownKind::emphasis); break;
    case MD_SPAN_STRONG: builder->open(MarkdownKind::strong); break;
    case MD_SPAN_DEL: builder->open(MarkdownKind::strike); break;
    case MD_SPAN_U: builder->open(MarkdownKind::underline); break;
    case MD_SPAN_CODE: builder->open(MarkdownKind::code); break;
    case MD_SPAN_A:
      builder->open(MarkdownKind::link);
      builder->stack.last()->attribute = attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href);
      break;
    case MD_SPAN_IMG:
      builder->open(MarkdownKind::image);
      builder->stack.last()->attribute = attributeText(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src);
      break;
    // An unlisted span still opens a level, because leaveSpan closes one whatever the type.
    default: builder->open(MarkdownKind::text); break;
  }
  return 0;
}

int leaveSpan(MD_SPANTYPE, void*, void* userdata) {
  static_cast<TreeBuilder*>(userdata)->close();
  return 0;
}

int onText(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata) {
  auto* builder = static_cast<TreeBuilder*>(userdata);
  // md4c's text is not null-terminated, so the size has to go along.
  const QString piece = QString::fromUtf8(text, size);
  switch (type) {
    case MD_TEXT_BR: builder->addText(MarkdownKind::hardBreak, {}); break;
    case MD_TEXT_SOFTBR: builder->addText(MarkdownKind::softBreak, {}); break;
    case MD_TEXT_NULLCHAR: builder->addText(MarkdownKind::text, QString(QChar(0xFFFD))); break;
    case MD_TEXT_ENTITY: builder->addText(MarkdownKind::text, decodeEntity(piece)); break;
    default: builder->addText(MarkdownKind::text, piece); break;
  }
  return 0;
}

} // namespace

MarkdownNode parseMarkdown(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  TreeBuilder builder;
  MD_PARSER parser{};
  parser.abi_version = 0;
  // The flag against HTML covers both blocks and spans, so tags arrive as ordinary text. Bare web
  // addresses become links.
  parser.flags = MD_FLAG_STRIKETHROUGH | MD_FLAG_TABLES | MD_FLAG_NOHTML | MD_FLAG_PERMISSIVEURLAUTOLINKS;
  parser.enter_block = enterBlock;
  parser.leave_block = leaveBlock;
  parser.enter_span = enterSpan;
  parser.leave_span = leaveSpan;
  parser.text = onText;
  // The buffer and the builder must live until this call returns, as md4c works on pointers to
  // both.
  md_parse(utf8.constData(), static_cast<MD_SIZE>(utf8.size()), &parser, &builder);
  return builder.root;
}

} // namespace corvane
