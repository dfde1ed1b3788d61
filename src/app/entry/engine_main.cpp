/*
 * Prepares process exit first, then passes the unchanged arguments to the engine factory and
 * returns its result.
 */
#include "app/entry/app_engine.h"
#include "platform/process_exit.h"

// The library's one exported symbol.
extern "C" __attribute__((visibility("default"))) CorvaneEngine* corvane_engine_main(int argc, const char* const* argv) {
  corvane::leaveCryptoStateToTheSystemAtExit();
  return corvane::createAppEngine(argc, argv);
}
