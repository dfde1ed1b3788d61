#pragma once

#include "interchange/freeplane/xml_tree.h"

#include <QString>

#include <optional>

namespace corvane {

// The html element that a `richcontent` element carries for a note or detail that is not blank:
// the note's own html document when it is one, else its markup inside html and body (with
// unclosed line breaks closed when that is what it takes), else its text without tags in one
// paragraph.
ParsedXml richContentTree(const QString& value);
// The same element written compactly.
QString toRichContentHtml(const QString& value);

// What a reader takes from a rich-content html element: the markup inside its body when the
// element is a bare html holding only a bare body, else the whole element.
QString richContentInnerHtml(const XmlTree& tree, XmlTree::Index element);

// Whether a note or detail must also travel in the app data because its rich content does not
// read back as the same text: always for a blank value, never for none.
bool needsAppDataCopy(const std::optional<QString>& value);
// The same check for a value whose rich content has been built already.
bool needsAppDataCopy(const QString& value, const ParsedXml& richContent);

} // namespace corvane
