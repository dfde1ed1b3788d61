#pragma once

#include <QIcon>
#include <QPalette>

class QToolButton;
class QWidget;

namespace corvane {

// The line icons of the chat screen, drawn on the 24 by 24 grid of `lineIcon`.
enum class ChatIcon { sparkle, cloud, clear, settings, send, stop, style, resend, copy, remove };

QIcon chatIcon(ChatIcon icon, const QPalette& palette, QColor color = {});

// A flat icon button whose label is its tooltip, in the palette of `owner`.
QToolButton* chatIconButton(ChatIcon icon, const QString& label, const char* name, const QWidget* owner, int iconSize);

} // namespace corvane
