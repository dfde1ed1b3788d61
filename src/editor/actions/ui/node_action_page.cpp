/*
 * Tells an action, after a wait, whether its page still exists and is visible.
 */
#include "editor/actions/ui/node_action_page.h"

namespace corvane {

bool pageShown(const QPointer<QWidget>& guard) { return guard && guard->isVisible(); }

} // namespace corvane
