#pragma once

#include <QString>

namespace corvane::test {

// Points HOME, TMPDIR and the XDG folders at a fresh temporary folder for this test process, so no test
// reads or writes the developer's own files. Call before Qt caches any standard path.
void isolateUserFolders();

// The temporary home made by isolateUserFolders.
QString testHome();

} // namespace corvane::test
