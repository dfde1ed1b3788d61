#pragma once

#include <QCoroTask>

class QDialog;

namespace corvane {

// Shows `dialog` without a nested event loop and resumes when it closes.
QCoro::Task<> dialogClosed(QDialog* dialog);

} // namespace corvane
