#pragma once

#include <QColor>
#include <QPalette>
#include <QPushButton>
#include <QString>

namespace corvane {

// A button filled with the accent colour (or `fill`), for the one main action of a place.
QPushButton* filledButton(const QString& text, const QString& objectName, QColor fill = {});
// Gives an existing button (a busy button, say) the filled look.
void makeFilled(QPushButton* button, QColor fill = {});
// A flat button with text only, for the secondary actions.
QPushButton* textButton(const QString& text, const QString& objectName);

// A plain push button, which this style draws outlined, for the actions beside a filled one.
QPushButton* outlinedButton(const QString& text, const QString& objectName);

// The colour `t` of the way from `from` to `to` (alpha too): 0 gives `from`, 1 gives `to`.
QColor mixColors(const QColor& from, const QColor& to, double t);

// The colour of destructive actions, readable on the palette's window colour.
QColor errorColor(const QPalette& palette);

// Makes the widget's text a heading: `scale` times larger and semi-bold.
void setHeadingFont(QWidget* widget, double scale);

} // namespace corvane
