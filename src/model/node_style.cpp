/*
 * Copies a node style with selected replacements and carries it to and from a JSON object. Writing
 * and reading are separate hand-kept lists joined only by their key strings, so a field has to
 * appear in both under the same key to survive a round trip. The defaulted comparison in the
 * struct covers every field by itself, and would therefore report a style as changed if one list
 * left a non-default field out.
 */
#include "model/node_style.h"

namespace corvane {

NodeStyle NodeStyle::copyWith(const NodeStyleChanges& c) const {
  // Starting from a full copy carries over the fields NodeStyleChanges has no entry for, such as
  // the three LikeEdge flags, the margins and the icon size.
  NodeStyle copy = *this;
  copy.shape = c.shape.value_or(shape);
  if (c.color) copy.color = c.color;
  if (c.backgroundColor) copy.backgroundColor = c.backgroundColor;
  if (c.borderColor) copy.borderColor = c.borderColor;
  copy.borderDash = c.borderDash.value_or(borderDash);
  if (c.borderWidth) copy.borderWidth = c.borderWidth;
  if (c.fontFamily) copy.fontFamily = c.fontFamily;
  if (c.fontSize) copy.fontSize = c.fontSize;
  // A change that holds false still counts as given: a bold style with font size 14 and a change
  // of bold to false comes out not bold, still at size 14.
  copy.bold = c.bold.value_or(bold);
  copy.italic = c.italic.value_or(italic);
  copy.strikethrough = c.strikethrough.value_or(strikethrough);
  copy.underline = c.underline.value_or(underline);
  copy.textAlign = c.textAlign.value_or(textAlign);
  if (c.maxWidth) copy.maxWidth = c.maxWidth;
  if (c.minWidth) copy.minWidth = c.minWidth;
  return copy;
}

Json NodeStyle::toJson() const {
  Json json = Json::object();
  // Enums are stored as the text enumName gives, so altering that text alters the stored form.
  json["shape"] = enumName(shape).toStdString();
  writeOptionalText(json, "color", color);
  writeOptionalText(json, "backgroundColor", backgroundColor);
  writeOptionalText(json, "borderColor", borderColor);
  json["borderDash"] = enumName(borderDash).toStdString();
  writeOptionalReal(json, "borderWidth", borderWidth);
  json["borderWidthLikeEdge"] = borderWidthLikeEdge;
  json["borderColorLikeEdge"] = borderColorLikeEdge;
  json["borderDashLikeEdge"] = borderDashLikeEdge;
  writeOptionalText(json, "fontFamily", fontFamily);
  writeOptionalReal(json, "fontSize", fontSize);
  json["bold"] = bold;
  json["italic"] = italic;
  json["strikethrough"] = strikethrough;
  json["underline"] = underline;
  json["textAlign"] = enumName(textAlign).toStdString();
  writeOptionalReal(json, "maxWidth", maxWidth);
  writeOptionalReal(json, "minWidth", minWidth);
  json["uniformShape"] = uniformShape;
  writeOptionalReal(json, "vgapQuantity", vgapQuantity);
  writeOptionalReal(json, "horizontalMargin", horizontalMargin);
  writeOptionalReal(json, "verticalMargin", verticalMargin);
  writeOptionalReal(json, "iconSize", iconSize);
  return json;
}

NodeStyle NodeStyle::fromJson(const Json& json) {
  // Checked before any member is read, since the lines below look up keys in an object.
  requireObject(json, QStringLiteral("node style"));
  NodeStyle style;
  // The fallbacks passed for shape, border dash and text alignment equal the struct's own initial
  // values; change them together, or a style built in code and one read from JSON would start from
  // different defaults.
  style.shape = readEnum(json, "shape", NodeShape::fork);
  style.color = readOptionalText(json, "color");
  style.backgroundColor = readOptionalText(json, "backgroundColor");
  style.borderColor = readOptionalText(json, "borderColor");
  style.borderDash = readEnum(json, "borderDash", DashPattern::solid);
  style.borderWidth = readOptionalReal(json, "borderWidth");
  style.borderWidthLikeEdge = readFlag(json, "borderWidthLikeEdge");
  style.borderColorLikeEdge = readFlag(json, "borderColorLikeEdge");
  style.borderDashLikeEdge = readFlag(json, "borderDashLikeEdge");
  style.fontFamily = readOptionalText(json, "fontFamily");
  style.fontSize = readOptionalReal(json, "fontSize");
  style.bold = readFlag(json, "bold");
  style.italic = readFlag(json, "italic");
  style.strikethrough = readFlag(json, "strikethrough");
  style.underline = readFlag(json, "underline");
  style.textAlign = readEnum(json, "textAlign", TextAlign::left);
  style.maxWidth = readOptionalReal(json, "maxWidth");
  style.minWidth = readOptionalReal(json, "minWidth");
  style.uniformShape = readFlag(json, "uniformShape");
  style.vgapQuantity = readOptionalReal(json, "vgapQuantity");
  style.horizontalMargin = readOptionalReal(json, "horizontalMargin");
  style.verticalMargin = readOptionalReal(json, "verticalMargin");
  style.iconSize = readOptionalReal(json, "iconSize");
  return style;
}

} // namespace corvane
