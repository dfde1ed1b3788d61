#pragma once

#include <QAction>
#include <QLineEdit>

#include <initializer_list>

namespace corvane {

// Hides or shows the characters of every passphrase field under one flag; the eye button shows
// an open eye while they are hidden and a struck-through eye while they are shown.
void setPassphrasesObscured(std::initializer_list<QLineEdit*> fields, QAction* toggle, bool obscured);

} // namespace corvane
