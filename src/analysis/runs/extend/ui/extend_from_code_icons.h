#pragma once

class QPainter;

namespace corvane {

// The line drawings of the extend-from-code dialog, on the 24 by 24 grid of `lineIcon`.
void drawCodeBrackets(QPainter& painter);  // the dialog's header
void drawPlus(QPainter& painter);          // a child to add
void drawPencil(QPainter& painter);        // a node to update
void drawPerson(QPainter& painter);        // a node kept as the user wrote it

} // namespace corvane
