#pragma once

class QPainter;

namespace corvane {

// An open book on the 24 by 24 grid, the mark of papers wherever the app lists them.
void drawBook(QPainter& painter);

} // namespace corvane
