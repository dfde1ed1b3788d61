#pragma once

class QObject;

namespace corvane {

// Tells assistive technology that the text of `element` changed and should be read out now.
void announceChange(QObject* element);

} // namespace corvane
