#pragma once

class QPainter;

namespace corvane {

// Pictures of the AI set-up views on the 24 by 24 grid of `lineIcon`, in the painter's pen.

// A warning triangle with an exclamation mark.
void drawWarningTriangle(QPainter& painter);
// A cloud with an arrow rising out of it.
void drawCloudUpload(QPainter& painter);
// A till receipt with a torn lower edge and printed lines.
void drawReceipt(QPainter& painter);

} // namespace corvane
