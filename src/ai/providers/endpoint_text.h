#pragma once

#include <QString>

namespace corvane {

// `url` without a user name or password ("http://user:secret@host" becomes "http://host"), for
// every text that shows or logs an endpoint. Text that is no URL is returned as it is.
QString withoutUserInfo(const QString& url);

} // namespace corvane
