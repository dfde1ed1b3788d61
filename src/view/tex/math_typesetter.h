#pragma once

#include "view/tex/math_box.h"
#include "view/tex/math_layout.h"

#include <QFont>
#include <QString>

#include <optional>

namespace corvane {

// The one interface the views typeset math through, so the engine behind it can change.
class MathTypesetter {
 public:
  virtual ~MathTypesetter() = default;
  // The formula (without delimiters) laid out in `style` at the size of `font`, or nothing when
  // it cannot be typeset; the caller then shows the source.
  virtual std::optional<MathBox> typeset(const QString& tex, MathStyle style, const QFont& font) const = 0;
};

// The typesetter of our own: prepares the formula, parses it and lays it out in boxes.
class BoxMathTypesetter : public MathTypesetter {
 public:
  std::optional<MathBox> typeset(const QString& tex, MathStyle style, const QFont& font) const override;
};

} // namespace corvane
