#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace corvane {

// "Delete node?" over `parent`: true only when the user pressed Delete.
QCoro::Task<bool> confirmNodeDeletion(QWidget* parent, QString nodeText);

} // namespace corvane
