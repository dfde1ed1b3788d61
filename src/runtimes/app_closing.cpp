/*
 * Switches the closing flag on once; later calls return early, so changed is emitted a single
 * time.
 */
#include "runtimes/app_closing.h"

namespace corvane {

void AppClosingState::markAppClosing() {
  if (closing_) return;
  closing_ = true;
  emit changed(true);
}

} // namespace corvane
