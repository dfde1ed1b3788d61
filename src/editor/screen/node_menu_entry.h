#pragma once

#include <QString>

namespace corvane {

// What the glyph of a node action shows; the screens draw one glyph per role.
enum class NodeActionIcon {
  // clang-format off
  pencil, circledPlus, unfoldMore, unfoldLess, tree, scissors, copy, clipboard, palette, emoji, info,
  markStale, markIncomplete, markTruncated, note, link, tag, sliders, textLines, magicWand, code,
  noteWithPlus, chat, book, lock, bin, sparkle, editNote, close
  // clang-format on
};

// One entry of a node's menus, or a divider when the key is empty. The key is what choosing the entry
// returns; the element key, when set, names the entry for tests and automation. An entry with a disabled
// reason is shown disabled with the reason beneath its label.
struct NodeMenuEntry {
  QString key;
  QString label;
  NodeActionIcon icon = NodeActionIcon::pencil;
  QString elementKey;
  QString disabledReason;
  bool destructive = false;

  static NodeMenuEntry divider() { return {}; }
  bool isDivider() const { return key.isEmpty(); }
  bool enabled() const { return disabledReason.isEmpty(); }

  bool operator==(const NodeMenuEntry&) const = default;
};

} // namespace corvane
