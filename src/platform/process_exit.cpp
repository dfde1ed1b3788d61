#include "platform/process_exit.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <openssl/crypto.h>

namespace corvane {

namespace {

// Each round delivers what the one before posted: a wake-up, then the delete it asks for.
constexpr int kLeftoverRounds = 4;

} // namespace

void leaveCryptoStateToTheSystemAtExit() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

void finishLeftoverWork() {
  for (int round = 0; round < kLeftoverRounds; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QThreadPool::globalInstance()->waitForDone();
}

} // namespace corvane
