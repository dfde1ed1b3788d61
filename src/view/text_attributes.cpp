/*
 * Keeps a run of text's formatting as four flags and two strings, where an empty string means the
 * attribute is absent. The by-name calls switch over the same enumerators, so a new attribute
 * needs a case in has, set and clear as well as a line in toJson.
 */
#include "view/text_attributes.h"

namespace corvane {

// Compares with a default-built value, so a field added to the struct counts here without a
// change.
bool TextAttributes::isEmpty() const { return *this == TextAttributes{}; }

bool TextAttributes::has(TextAttribute attribute) const {
  switch (attribute) {
    case TextAttribute::bold: return bold;
    case TextAttribute::italic: return italic;
    case TextAttribute::underline: return underline;
    case TextAttribute::strike: return strike;
    case TextAttribute::background: return !background.isEmpty();
    case TextAttribute::link: return !link.isEmpty();
  }
  return false;
}

// linkValue matters only for link; left at its empty default, it leaves has(link) false.
void TextAttributes::set(TextAttribute attribute, const QString& linkValue) {
  switch (attribute) {
    case TextAttribute::bold: bold = true; break;
    case TextAttribute::italic: italic = true; break;
    case TextAttribute::underline: underline = true; break;
    case TextAttribute::strike: strike = true; break;
    case TextAttribute::background: background = QString::fromLatin1(kHighlightColour); break;
    case TextAttribute::link: link = linkValue; break;
  }
}

void TextAttributes::clear(TextAttribute attribute) {
  switch (attribute) {
    case TextAttribute::bold: bold = false; break;
    case TextAttribute::italic: italic = false; break;
    case TextAttribute::underline: underline = false; break;
    case TextAttribute::strike: strike = false; break;
    case TextAttribute::background: background.clear(); break;
    case TextAttribute::link: link.clear(); break;
  }
}

nlohmann::ordered_json TextAttributes::toJson() const {
  // Starts as an object so that text without attributes gives {} rather than null; keys keep the
  // order of insertion below.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  if (bold) json["bold"] = true;
  if (italic) json["italic"] = true;
  if (underline) json["underline"] = true;
  if (strike) json["strike"] = true;
  if (!background.isEmpty()) json["background"] = background.toStdString();
  if (!link.isEmpty()) json["link"] = link.toStdString();
  return json;
}

} // namespace corvane
