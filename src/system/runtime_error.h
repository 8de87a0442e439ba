// Run-time errors: the error numbers and names every subsystem reports failures with, and the
// one way the program ends early.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// The error numbers the program reports. A missing file is 53, a full disk 61, reading past the
// end of a file 62, a bad path 76, a locked or read-only file 70 or 75.
enum ErrorCode : std::int16_t {
  kErrIllegalFunctionCall = 5,
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrSubscriptOutOfRange = 9,
  kErrTypeMismatch = 13,
  kErrBadFileNumber = 52,
  kErrFileNotFound = 53,
  kErrBadFileMode = 54,
  kErrDeviceIoError = 57,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadRecordNumber = 63,
  kErrBadFileName = 64,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
};

// The name shown for an error number; "Undefined error" for any number not in the table.
std::string_view errorName(int code);

// The error number for a failed system call's errno.
std::int16_t errorCodeForErrno(int err);

// A run-time error: its number, where it happened (0 when nowhere in particular) and the file
// it concerns, when there is one.
struct RuntimeError {
  std::int16_t code = 0;
  std::int16_t location = 0;
  std::string file;

  // "File not found: lstats.dat", or only the name when no file is involved.
  std::string describe() const;
};

[[noreturn]] void throwFileError(int err, std::string file, std::int16_t location = 0);

// Thrown by the procedures that end the program (the door's exit, carrier loss, the error handler,
// the fatal stops). Only main catches it, after the terminal has been put back.
struct ProgramEnd {
  int exitCode = 0;
};

}  // namespace qz
