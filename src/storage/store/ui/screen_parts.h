#pragma once

#include "app/frame/app_dialog.h"

#include <QColor>
#include <QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <exception>
#include <functional>

namespace corvane {

// The pictures of the database screens, drawn rather than taken from an icon theme so that
// they look the same on every desktop.
enum class Glyph { lock, lockReset, info, warning, error, check, shield, key, folder, eye, eyeOff };

class GlyphIcon : public QWidget {
  Q_OBJECT
 public:
  GlyphIcon(Glyph glyph, QColor color, int size, QWidget* parent = nullptr);
  // The glyph as an icon for a button, in the button text's colour.
  static QIcon icon(Glyph glyph, const QColor& color, int size = 18);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  QColor color_;
};

// The tones of the notice boxes and messages: the theme's error colour and its kin, readable on
// the light and the dark palette alike.
enum class Tone { info, warning, error, success };
QColor toneColor(Tone tone, const QPalette& palette);

// A rounded, tinted box with an icon and a text (optionally a heading above it).
class NoticeBox : public QFrame {
  Q_OBJECT
 public:
  NoticeBox(Tone tone, const QString& text, const QString& heading = {}, QWidget* parent = nullptr);
  QLabel* textLabel() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Tone tone_;
  QLabel* text_;
};

QLabel* screenTitle(const QString& text);
QLabel* bodyText(const QString& text);
// A one-sentence message in the theme's error colour, hidden while empty.
QLabel* errorText(const char* objectName = "error_text");
void showError(QLabel* label, const QString& message);
// The one filled button of a screen or dialog, in the theme's accent.
void makePrimary(QPushButton* button);
// A filled button in the theme's error colour, for what cannot be undone.
void makeDestructive(QPushButton* button);

// Runs a screen action and hands back its failure, logged with `logMessage`, or null: screens
// show it as one sentence instead of leaving a button busy.
// (A task cannot carry an exception_ptr as its value: the promise holds one already.)
struct ActionFailure {
  std::exception_ptr error;
};
QCoro::Task<ActionFailure> failureOf(std::function<QCoro::Task<>()> action, QString logMessage);

// A screen whose content is one column, centred in the window, at most `maxWidth` wide, that
// scrolls when the window is short.
QWidget* centredColumn(QWidget* content, int maxWidth);

} // namespace corvane
