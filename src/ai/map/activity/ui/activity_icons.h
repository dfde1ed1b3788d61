#pragma once

class QPainter;

namespace corvane {

// A circle with an exclamation mark, on the 24 by 24 grid of `lineIcon`.
void drawErrorMark(QPainter& painter);

} // namespace corvane
