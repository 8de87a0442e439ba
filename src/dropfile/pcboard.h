// PCBoard's drop files: PCBOARD.SYS alone (kind 1) or USERS.SYS with the PCBOARD.SYS beside it
// (kind 2), each with the caller's record of PCBoard's user file, whose path is line 29 of
// PCBOARD.DAT. All are fixed-length records; the writers change only the fields the door keeps
// and write every other byte back as it was read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"
#include "system/clock.h"

namespace qz {

inline constexpr i16 kPcboardLocation = 50;
inline constexpr std::size_t kPcboardSysSize = 128;
inline constexpr std::size_t kUsersSysSize = 258;  // the part of USERS.SYS the door uses
inline constexpr std::size_t kPcbUserRecordSize = 400;
inline constexpr int kPcboardDatLines = 119;

// Kind 1: a missing PCBOARD.SYS ends the program (requireDropFile); an empty connect speed ends
// it silently. Kind 2: an unusable PCBOARD.SYS is reported and ends the program. Any other file
// that is missing, short or has no record for the caller is a RuntimeError at location 50.
void readPcboardSys(CallerRecord& r, const DropFileReading& reading);
void readUsersSys(CallerRecord& r, const DropFileReading& reading);
// The user file's record, then PCBOARD.SYS, then (kind 2) USERS.SYS.
void writePcboardSys(const CallerRecord& r, platform::Clock& clock);
void writeUsersSys(const CallerRecord& r, platform::Clock& clock);

// The steps on bytes. The parse functions keep the record as read; `kind` is 1 or 2.
void parsePcboardSysRecord(CallerRecord& r, std::string_view record, i16 kind);
void parsePcbUserRecord(CallerRecord& r, std::string_view record, i16 kind);
void parseUsersSysRecord(CallerRecord& r, std::string_view record);
// The records as written back (a record shorter than its size is taken as padded with NULs).
std::string pcboardSysRecordFor(const CallerRecord& r);
std::string pcbUserRecordFor(const CallerRecord& r);
std::string usersSysRecordFor(const CallerRecord& r, platform::Clock& clock);

// PCBOARD.DAT: the PCBDAT variable when set, else beside the drop file.
std::string pcboardDatPath(const CallerRecord& r);
// Line 29 of PCBOARD.DAT's text; fewer than 119 lines is error 62.
std::string usersFileFromPcboardDat(std::string_view bytes, const std::string& path);

}  // namespace qz
