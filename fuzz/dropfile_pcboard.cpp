// Seeds: tests/fixtures/dropfile/pcboard.* tests/fixtures/dropfile/users*
// The bytes are cut into a PCBOARD.SYS record, a user record and a USERS.SYS record (each as long
// as what is left allows), read for both kinds and written back; the whole input is also read as
// PCBOARD.DAT.
#include <algorithm>
#include <string_view>

#include "dropfile/pcboard.h"
#include "system/clock.h"
#include "system/runtime_error.h"
#include "text_round_trip.h"

namespace {

std::string_view take(std::string_view& rest, std::size_t size) {
  std::string_view part = rest.substr(0, std::min(size, rest.size()));
  rest.remove_prefix(part.size());
  return part;
}

void visit(qz::i16 kind, std::string_view bytes) {
  std::string_view rest = bytes;
  qz::CallerRecord r;
  r.dropFileKind = kind;
  qz::parsePcboardSysRecord(r, take(rest, qz::kPcboardSysSize), kind);
  qz::parsePcbUserRecord(r, take(rest, qz::kPcbUserRecordSize), kind);
  if (kind == qz::kDropUsersSys) qz::parseUsersSysRecord(r, take(rest, qz::kUsersSysSize));
  r.minutesLeftNow = r.minutesLeft;
  try {
    qz::pcbUserRecordFor(r);
  } catch (const qz::RuntimeError&) {
    // A level or page length beyond a byte.
  }
  qz::pcboardSysRecordFor(r);
  if (kind == qz::kDropUsersSys) {
    try {
      qz::platform::FakeClock clock;
      qz::usersSysRecordFor(r, clock);
    } catch (const qz::RuntimeError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = qz::fuzz::bytesOf(data, size);
  visit(qz::kDropPcboardSys, bytes);
  visit(qz::kDropUsersSys, bytes);
  try {
    qz::usersFileFromPcboardDat(bytes, "PCBOARD.DAT");
  } catch (const qz::RuntimeError&) {
    // Fewer than 119 lines.
  }
  return 0;
}
