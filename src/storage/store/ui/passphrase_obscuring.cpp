/*
 * Switches a group of passphrase fields between hidden and readable text and updates the toggle
 * button to match.
 */
#include "storage/store/ui/passphrase_obscuring.h"

#include "storage/store/ui/screen_parts.h"

namespace corvane {

void setPassphrasesObscured(std::initializer_list<QLineEdit*> fields, QAction* toggle, bool obscured) {
  for (QLineEdit* field : fields) {
    if (field) field->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  }
  // The icon takes its colour from the first field, so the list needs a non-null first entry;
  // later ones may be null.
  const QLineEdit* first = *fields.begin();
  QColor color = first->palette().color(QPalette::Text);
  color.setAlphaF(0.7);
  toggle->setIcon(GlyphIcon::icon(obscured ? Glyph::eye : Glyph::eyeOff, color));
  toggle->setToolTip(obscured ? QStringLiteral("Show passphrase") : QStringLiteral("Hide passphrase"));
}

} // namespace corvane
