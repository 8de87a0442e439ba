#include "lines/telnet_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::platform {
namespace {

using namespace std::string_literals;

struct Case {
  std::string in;
  std::string out;
  bool telnet;  // the peer has shown that it speaks telnet
};

const Case kCases[] = {
    {"Hello, 123", "Hello, 123", false},
    {"a\xff\xff"s
     "b",
     "a\xff"s
     "b",
     false},  // IAC IAC is the data byte 255
    {"\xff\xfd\x01"s
     "x",
     "x", true},  // DO ECHO
    {"\xff\xfb\x03"s
     "x",
     "x", true},  // WILL SUPPRESS-GO-AHEAD
    {"\xff\xfc\x18"s
     "x",
     "x", true},  // WONT TERMINAL-TYPE
    {"\xff\xfe\x1f"s
     "x",
     "x", true},  // DONT NAWS
    {"\xff\xfd\xff"s
     "x",
     "x", true},  // option 255 is still the option
    {"a\xff\xf1"s
     "b\xff\xf9"s
     "c\xff\xf6"s,
     "abc", true},  // NOP, GA, AYT
    {"\xff\xfa\x18\x00"s
     "ANSI\xff\xf0"s
     "y",
     "y", true},
    {"\xff\xfa\x1f\x00\xff\xff\x00\x19\xff\xf0"s
     "z",
     "z", true},  // IAC IAC inside SB
    {"\xff\xfa\x18\xf0\x0d\x0a"s
     "abc\xff\xf0"s
     "d",
     "d", true},  // SE without IAC is SB data
    {"q\r\0"s, "q\r", false},
    {"q\r\n", "q\r", false},
    {"\r\r\n", "\r\r", false},
    {"\n\n", "\n\n", false},
    {"\ra\r", "\ra\r", false},
    {"\r\xff\xff"s, "\r\xff"s, false},
    {"a\r\0b\r\nc\r\0\0"s, "a\rb\rc\r\0"s, false},  // only the first NUL belongs to the CR
    {"\xff\xfb\x01\xff\xfb\x03\xff\xfd\x18"s
     "Q\r\0"s
     "\xff\xfa\x18\x00vt100\xff\xf0"s
     "4\r\n",
     "Q\r4\r", true},
};

std::string filtered(TelnetFilter& filter, std::string_view in) {
  std::string out;
  filter.input(in, out);
  return out;
}

TEST(TelnetFilter, RemovesCommandsAndFoldsLineEnds) {
  for (const auto& c : kCases) {
    TelnetFilter filter;
    EXPECT_EQ(filtered(filter, c.in), c.out) << testing::PrintToString(c.in);
    EXPECT_EQ(filter.peerSpeaksTelnet(), c.telnet) << testing::PrintToString(c.in);
  }
}

TEST(TelnetFilter, SameResultAtEverySplitPoint) {
  for (const auto& c : kCases) {
    for (std::size_t at = 0; at <= c.in.size(); ++at) {
      TelnetFilter filter;
      std::string out = filtered(filter, std::string_view(c.in).substr(0, at));
      out += filtered(filter, std::string_view(c.in).substr(at));
      EXPECT_EQ(out, c.out) << testing::PrintToString(c.in) << " split at " << at;
    }
    TelnetFilter filter;
    std::string out;
    for (char b : c.in) out += filtered(filter, std::string_view(&b, 1));
    EXPECT_EQ(out, c.out) << testing::PrintToString(c.in) << " byte by byte";
  }
}

TEST(TelnetFilter, Doubles255OnlyAfterThePeerSpokeTelnet) {
  TelnetFilter filter;
  const std::string data =
      "a\xff"s
      "b\xff"s;
  EXPECT_EQ(filter.output(data), data);
  filtered(filter, "\xff\xff"s);  // a 255 in the data proves nothing
  EXPECT_EQ(filter.output(data), data);
  filtered(filter, "\xff\xf1"s);
  EXPECT_EQ(filter.output(data),
            "a\xff\xff"s
            "b\xff\xff"s);
  EXPECT_EQ(filter.output("plain"), "plain");
}

}  // namespace
}  // namespace qz::platform
