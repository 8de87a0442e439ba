// The sysop's keys as the console decodes them, read from a fuzz input: a character, or NUL and
// a scan code (one the door knows, or any byte). Shared by the input targets, whose seed files
// lay their keys out this way.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "terminal/scan_code.h"

inline std::string consoleKey(FuzzedDataProvider& p) {
  using qz::platform::scanByte;
  using qz::platform::ScanCode;
  // In the order the seeds were written against.
  static constexpr unsigned char kScanCodes[] = {
      scanByte(ScanCode::Up),    scanByte(ScanCode::Down), scanByte(ScanCode::Left),
      scanByte(ScanCode::Right), scanByte(ScanCode::Home), scanByte(ScanCode::PgUp),
      scanByte(ScanCode::PgDn),  scanByte(ScanCode::Ins),  scanByte(ScanCode::Del),
      scanByte(ScanCode::F3),    scanByte(ScanCode::F4),   scanByte(ScanCode::F5),
      scanByte(ScanCode::F7),    scanByte(ScanCode::F8),   scanByte(ScanCode::F9),
      scanByte(ScanCode::F10),   scanByte(ScanCode::AltX), scanByte(ScanCode::AltN)};
  if (p.ConsumeBool()) return std::string(1, static_cast<char>(p.ConsumeIntegral<std::uint8_t>()));
  const unsigned char scan =
      p.ConsumeBool() ? p.PickValueInArray(kScanCodes) : p.ConsumeIntegral<std::uint8_t>();
  return std::string(1, '\0') + static_cast<char>(scan);
}
