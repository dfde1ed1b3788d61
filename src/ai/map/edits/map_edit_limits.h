#pragma once

namespace corvane {

// How much of a model's map-edit reply is read: a reply that never ends must not be scanned
// without end, and no decoded value may nest deep enough for a copy or a dump to exhaust the
// stack.
inline constexpr int kMapEditReplyLimit = 1'000'000;  // characters
inline constexpr int kMapEditDecodeDepth = 64;        // levels of arrays and objects

// What the applier accepts of one edit list; longer lists and fields are refused, not cut.
inline constexpr int kMaxMapEditsPerList = 2'000;
inline constexpr int kMaxMapEditNodeText = 2'000;     // node text and relation label
inline constexpr int kMaxMapEditLongText = 100'000;   // note, detail and attribute value
inline constexpr int kMaxMapEditListEntries = 64;     // tags, icons or attributes
inline constexpr int kMaxMapEditEntryName = 200;      // a tag, an icon or an attribute key
inline constexpr int kMaxMapEditUrl = 8'192;
inline constexpr int kMaxMapEditReference = 1'024;    // a node reference, tempId or key

} // namespace corvane
