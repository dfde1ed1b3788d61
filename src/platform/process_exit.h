#pragma once

namespace corvane {

// How this process ends without a thread racing its exit handlers.
//
// Qt's threads are detached: `QThread::wait` and `QThreadPool::waitForDone` return once a thread
// has left its run function, while the system still runs that thread's per-thread destructors
// (the crypto library under SQLCipher and Qt's TLS frees its thread state there). The crypto
// library's own exit handler frees every thread's state at once and may only run once all other
// threads have ended, which no detached thread can promise; so it is left out and the system
// takes that memory back with the process. Call first thing in main, before anything uses the
// crypto library: only its first initialisation decides.
void leaveCryptoStateToTheSystemAtExit();

// Runs what is left of the event loop's work before main returns: posted calls (a cancelled
// request wakes its coroutine through one) and deferred deletes (the request then frees its reply
// and, with its network manager, ends that manager's thread), then waits for the global pool's
// workers. Without it a request still in flight keeps its network thread running through the exit
// handlers.
void finishLeftoverWork();

} // namespace corvane
