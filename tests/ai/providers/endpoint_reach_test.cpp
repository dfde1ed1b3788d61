#include "ai/providers/reach/endpoint_reach.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct ReachCase {
  const char* url;
  EndpointReach reach;
  bool safe;
  friend void PrintTo(const ReachCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }
};

class EndpointReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(EndpointReachTest, ClassifiesAndJudgesCleartext) {
  const auto& c = GetParam();
  EXPECT_EQ(enumName(classifyEndpoint(QString::fromUtf8(c.url))), enumName(c.reach)) << c.url;
  EXPECT_EQ(isSafeTransport(QString::fromUtf8(c.url)), c.safe) << c.url;
}

using R = EndpointReach;
INSTANTIATE_TEST_SUITE_P(
    Table, EndpointReachTest,
    ::testing::Values(
        ReachCase{"", R::loopback, true},
        ReachCase{"   ", R::loopback, true},
        ReachCase{"http://localhost:11434/v1", R::loopback, true},
        ReachCase{"http://LOCALHOST:1234", R::loopback, true},
        ReachCase{"http://127.0.0.1:11434/v1", R::loopback, true},
        ReachCase{"http://127.1.2.3", R::loopback, true},
        ReachCase{"http://[::1]:8080", R::loopback, true},
        // A public name that merely begins with "127." is not this computer.
        ReachCase{"http://127.evil.example/v1", R::publicInternet, false},
        ReachCase{"https://127.evil.example/v1", R::publicInternet, true},
        ReachCase{"http://192.168.1.20:1234/v1", R::privateNetwork, true},
        ReachCase{"http://10.0.0.7", R::privateNetwork, true},
        ReachCase{"http://172.16.0.1", R::privateNetwork, true},
        ReachCase{"http://172.31.255.1", R::privateNetwork, true},
        ReachCase{"http://172.32.0.1", R::publicInternet, false},
        ReachCase{"http://169.254.3.4", R::privateNetwork, true},
        ReachCase{"http://[fd00::5]:1234", R::privateNetwork, true},
        ReachCase{"http://[fe80::1]", R::privateNetwork, true},
        ReachCase{"http://[2001:db8::1]", R::publicInternet, false},
        ReachCase{"http://gpu-box:11434", R::privateNetwork, true},
        ReachCase{"http://gpu-box", R::privateNetwork, true},
        ReachCase{"http://studio.local:1234/v1", R::privateNetwork, true},
        ReachCase{"http://0.0.0.0:8080", R::publicInternet, false},
        ReachCase{"http://1.2.three.4", R::publicInternet, false},
        ReachCase{"https://api.example.com/v1", R::publicInternet, true},
        ReachCase{"http://api.example.com/v1", R::publicInternet, false},
        ReachCase{"api.example.com/v1", R::publicInternet, false},
        ReachCase{"HTTP://api.example.com", R::publicInternet, false}));

} // namespace
} // namespace corvane
