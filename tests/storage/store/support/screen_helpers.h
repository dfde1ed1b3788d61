#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvane::test {

// The child of `root` with this object name; fails the test when there is none.
template <typename T = QWidget>
T* child(const QObject* root, const char* name) {
  T* found = root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
  EXPECT_NE(found, nullptr) << "no child " << name;
  return found;
}

inline void type(const QObject* root, const char* field, const QString& text) {
  if (auto* edit = child<QLineEdit>(root, field)) edit->setText(text);
}

inline void click(const QObject* root, const char* button) {
  if (auto* b = child<QAbstractButton>(root, button)) b->click();
}

// The one-sentence error a screen shows, empty while none is shown.
inline QString shownError(const QObject* root, const char* name = "error_text") {
  for (auto* label : root->findChildren<QLabel*>(QLatin1String(name))) {
    if (!label->isHidden()) return label->text();
  }
  return {};
}

} // namespace corvane::test
