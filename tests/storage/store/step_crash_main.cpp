// Runs one protect or passphrase change over a data directory and ends the process abruptly,
// as a crash or a kill would, just before the named file step. Exit code 70 means it stopped
// there; 0 means the operation completed without reaching the step.
#include "support/interrupted_operation.h"

#include <QCoreApplication>

#include <cstdlib>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) return 2;
  const QString root = QString::fromLocal8Bit(argv[1]);
  const auto operation = QByteArray(argv[2]) == "protect" ? corvane::test::Operation::protect
                                                          : corvane::test::Operation::changePassphrase;
  const QString stopAt = QString::fromLatin1(argv[3]);
  corvane::test::runOperation(root, operation, [&](corvane::FileStep step) {
    if (corvane::enumName(step) == stopAt) std::_Exit(70);
  });
  return 0;
}
