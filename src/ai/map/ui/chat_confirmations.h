#pragma once

#include <QCoroTask>

class QWidget;

namespace corvane {

// "Clear conversation?" over `parent`: true only when the user pressed Clear.
QCoro::Task<bool> confirmClearConversation(QWidget* parent);
// "Delete message?" over `parent`: true only when the user pressed Delete.
QCoro::Task<bool> confirmMessageDeletion(QWidget* parent);

} // namespace corvane
