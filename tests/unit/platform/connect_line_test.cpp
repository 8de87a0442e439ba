/*
 * Checks parseConnectAddress on a table of texts: a port alone, or a host, a colon and a port.
 */
#include "platform/connect_line.h"

#include <gtest/gtest.h>

namespace qz::platform {
namespace {

TEST(ConnectAddress, PortAloneOrAfterAnAddress) {
  struct Case {
    std::string text;
    bool valid;
    std::string host;
    std::string port;
  };
  // Ports run from 1 to 65535, so 0 and 65536 lie just outside. "::1:5000" is refused because an
  // IPv6 host has to stand in brackets, which are not part of the returned host.
  const Case cases[] = {
      {"5000", true, "", "5000"},
      {"127.0.0.1:5000", true, "127.0.0.1", "5000"},
      {"[::1]:5000", true, "::1", "5000"},
      {"localhost:65535", true, "localhost", "65535"},
      {"1", true, "", "1"},
      {"0", false, "", ""},
      {"65536", false, "", ""},
      {"", false, "", ""},
      {"localhost", false, "", ""},
      {"127.0.0.1:", false, "", ""},
      {"::1:5000", false, "", ""},
      {"[::1]5000", false, "", ""},
      {"[::1", false, "", ""},
      {"5000x", false, "", ""},
      {"-5", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string host;
    std::string port;
    std::string why;
    EXPECT_EQ(parseConnectAddress(c.text, host, port, why), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    } else {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
}

}  // namespace
}  // namespace qz::platform
