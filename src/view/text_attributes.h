#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace corvane {

// The colour that marked text is edited and stored as; any other background reads back as it.
inline constexpr const char* kHighlightColour = "#FFF176";

// The six attributes an editor document carries on its text.
enum class TextAttribute { bold, italic, underline, strike, background, link };

struct TextAttributes {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  QString background;  // a colour text, empty for none
  QString link;        // an allowed URL, empty for none

  bool isEmpty() const;
  bool has(TextAttribute attribute) const;
  // Sets the attribute to its application value (true, the highlight colour or `link`).
  void set(TextAttribute attribute, const QString& link = {});
  void clear(TextAttribute attribute);
  // The attribute map of the editor's operations: only present attributes appear.
  nlohmann::ordered_json toJson() const;
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

} // namespace corvane
