#pragma once

// The contract between the runner executable and the application library it loads. The runner
// knows only this header and Qt; everything else lives in the library.

#include <exception>

class QWidget;

extern "C" {

// One running application inside the library, driven by the runner through these calls.
struct CorvaneEngine {
  void* self;
  // Builds the root view inside `window` (the runner's top-level window); null when it cannot.
  QWidget* (*createView)(void* self, QWidget* window);
  // Creates the desktop service behind a plug-in name; false when the name is unknown or the
  // service cannot work here.
  bool (*registerPlugin)(void* self, const char* name);
  // Called once, after the root view has painted its first frame.
  void (*setNextFrameCallback)(void* self, void (*callback)(void* context), void* context);
  // Asks the root view to produce its first frame.
  void (*scheduleFrame)(void* self);
  // An exception that escaped an event handler, caught by the runner's application object.
  void (*reportEventError)(void* self, const std::exception_ptr* error, const char* whileDoing);
  // Shuts the application down and frees the engine.
  void (*shutdown)(void* self);
};

// The library's one entry: the command-line arguments as UTF-8 texts, without the program name.
// Returns null when the application cannot be started.
typedef CorvaneEngine* (*CorvaneEngineMain)(int argc, const char* const* argv);
}

#define CORVANE_ENGINE_MAIN_SYMBOL "corvane_engine_main"
