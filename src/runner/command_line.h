#pragma once

#include <QByteArray>
#include <QList>

namespace corvane {

// The process's arguments without the program name, each as UTF-8. An argument that is not
// valid UTF-8 becomes "" and keeps its position.
QList<QByteArray> commandLineArgumentsUtf8(int argc, const char* const* argv);

} // namespace corvane
