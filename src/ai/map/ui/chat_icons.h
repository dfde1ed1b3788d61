#pragma once

#include <QIcon>
#include <QPalette>

namespace corvane {

// The line icons of the chat screen, drawn on the 24 by 24 grid of `lineIcon`.
enum class ChatIcon { sparkle, cloud, clear, settings, send, stop, style, resend, copy, remove };

QIcon chatIcon(ChatIcon icon, const QPalette& palette, QColor color = {});

} // namespace corvane
