// Seeds: tests/fixtures/fuzz/telnet*.bin
// The telnet filter on the caller's bytes: cut anywhere, the input gives what it gives whole;
// the data never grows; and what the door sends a telnet peer reads back as the data.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "lines/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto cut = provider.ConsumeIntegral<std::uint16_t>();
  const std::string in = provider.ConsumeRemainingBytesAsString();

  qz::platform::TelnetFilter whole;
  std::string wholeOut;
  whole.input(in, wholeOut);
  if (wholeOut.size() > in.size()) std::abort();

  qz::platform::TelnetFilter pieces;
  std::string piecesOut;
  const std::size_t at = in.empty() ? 0 : cut % (in.size() + 1);
  pieces.input(std::string_view(in).substr(0, at), piecesOut);
  pieces.input(std::string_view(in).substr(at), piecesOut);
  if (piecesOut != wholeOut || pieces.peerSpeaksTelnet() != whole.peerSpeaksTelnet()) std::abort();

  // A CR takes a NUL or LF after it along, so the data sent is taken without CRs.
  std::string sent = wholeOut;
  sent.erase(std::remove(sent.begin(), sent.end(), '\r'), sent.end());
  qz::platform::TelnetFilter peer;
  std::string ignored;
  peer.input("\xff\xf1", ignored);  // IAC NOP: the peer speaks telnet
  qz::platform::TelnetFilter back;
  std::string received;
  back.input(peer.output(sent), received);
  if (received != sent) std::abort();
  return 0;
}
