#pragma once

#include <QString>

namespace corvane {

// `text` with every URL in it stripped of its user name and password ("http://user:secret@host"
// becomes "http://host"), for every text that shows or logs an endpoint.
QString withoutUserInfo(const QString& url);

} // namespace corvane
