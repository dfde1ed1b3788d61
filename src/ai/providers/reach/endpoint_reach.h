#pragma once

#include <QString>

namespace corvane {

// How far a request to a base URL travels. Plain http is acceptable only where it stays off the
// public internet.
enum class EndpointReach { loopback, privateNetwork, publicInternet };

QString enumName(EndpointReach reach);

// Never fails. Loopback is an empty address, "localhost", or an IP literal the platform calls
// loopback (127.0.0.0/8, ::1). A name that merely begins with "127." is an ordinary public name.
EndpointReach classifyEndpoint(const QString& url);

// Plain http, or an address without a scheme, is safe only towards a host that is not on the
// public internet; every other scheme is safe.
bool isSafeTransport(const QString& url);

} // namespace corvane
