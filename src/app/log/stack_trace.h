#pragma once

#include <QString>

namespace corvane {

// The calling thread's stack at this point, one frame per line ("#n symbol+offset"), innermost
// first, without the frames of the capture itself. Symbols are demangled where the dynamic
// symbol table knows them.
QString captureStackTrace(int skipFrames = 0);

} // namespace corvane
