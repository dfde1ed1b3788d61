#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// The program, then the arguments, each after one space: the step text of a canceled run.
QString joinCommand(const QString& program, const QStringList& arguments);
// White space runs made one space, trimmed, and cut to 400 characters plus "…".
QString compactForMessage(const QString& value);
// What "[proc]" lines name a program by: its file name, never the folder it lies in.
QString programLabel(const QString& program);

} // namespace corvane
