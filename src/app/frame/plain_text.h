#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace corvane {

// Text the user typed or the application received (titles, tags, links, file names, messages that
// quote them) must never be read as markup: Qt guesses, so "<b>x</b>" would show bold and an
// "<img src=file:…>" would make the widget read a local file. Stored markup is shown only through
// the HTML subset views.

// A label that shows `text` exactly as written.
QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr);

// Tooltip text that shows `text` exactly as written. Tooltips have no plain format of their own,
// so the text is turned into escaped rich text; empty text stays empty so no tooltip shows.
QString plainToolTip(const QString& text);

} // namespace corvane
