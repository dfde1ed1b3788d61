#pragma once

namespace corvane {

// The operating system the runtime code runs on. One value is set; consumers of the process
// runner pick commands and path rules by it.
struct HostEnvironment {
  bool isLinux = false;
  bool isMacOS = false;
  bool isWindows = false;
  bool isAndroid = false;
  bool isIOS = false;

  // The value for the system this build runs on.
  static HostEnvironment current() {
    HostEnvironment host;
#if defined(Q_OS_WIN) || defined(_WIN32)
    host.isWindows = true;
#elif defined(__APPLE__)
    host.isMacOS = true;
#else
    host.isLinux = true;
#endif
    return host;
  }

  bool operator==(const HostEnvironment&) const = default;
};

} // namespace corvane
