// The caller record: the visit's description of the caller and the line, filled by the drop-file
// reader at start-up and written back by the writer of the same format at the exit. It is plain
// data in a layer of its own, below the screen and the drop-file readers, which take it from the
// visit that owns it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qz {

using i16 = std::int16_t;
using i32 = std::int32_t;

// Which reader ran (0: none, a local visit).
enum DropFileKind : i16 {
  kDropNone = 0,
  kDropPcboardSys = 1,
  kDropUsersSys = 2,
  kDropDoorSys = 3,
  kDropCallinfoBbs = 4,
  kDropChainTxt = 5,
  kDropDorinfoDef = 6,
  kDropSfdoorsDat = 7,
  kDropUserinfoDat = 8,
  kDropGtuserBbs = 9,
  kDropTribbsSys = 10,
  kDropDoor32Sys = 11,
};

// How the host hands over the caller's line. DOOR.SYS line 1 "COM0:STDIO" asks for standard
// input/output, "COM0:SOCKET<n>" for inherited descriptor n; everything else is a serial port
// (or, with FD on the command line, standard input/output). DOOR32.SYS names the same by its
// comm type and handle, and a serial line there may be a descriptor the host left open.
enum class HostLine { Serial, Stdio, Socket, SerialDescriptor };

// A drop-file line the door does not use but writes back: its text as read, after the reader's
// blank stripping (numbers too: what the door does not use it does not convert).
using CarriedLine = std::string;

// A name as the drop file spelt it and as the visit spells it, made fit for the game's records
// and screens at start-up: the writers put the file's own bytes back.
struct NameSpelling {
  std::string fitted;
  std::string asRead;
};

// The yes/no flags are plain bools: each drop-file reader turns what its format spells into the
// flag and its writer spells it back, so nothing past the file's edge knows how a format says yes.
struct CallerRecord {
  // Caller identity and account.
  std::string userName;
  std::string firstName;
  std::string lastName;
  std::string aliasName;
  std::string city;
  std::string homePhone;
  std::string dataPhone;
  std::string password;  // only written back, never shown
  std::string birthDate;
  std::string userComment;
  i16 userRecordNumber = 0;
  i32 securityLevel = 0;
  i16 timesOn = 0;
  std::string lastDateOn;
  std::string expertMode;
  std::string expirationDate;
  std::string defaultProtocol;
  std::string conferencesJoined;
  std::string currentConference;
  std::string lastNewFilesScanDate;
  i16 pageLength = 0;
  i16 defaultColor = 0;
  i32 totalUploads = 0;
  i32 totalDownloads = 0;
  i32 uploadKTotal = 0;
  i32 downloadKTotal = 0;
  i32 downloadKToday = 0;
  i32 downloadKLimit = 0;
  i32 filesDownloadedToday = 0;
  i16 maxDailyFiles = 0;
  i16 doorsOpened = 0;
  i16 messagesLeft = 0;
  i16 timeCredits = 0;
  i32 downloadBytesAllowed = 0;

  // Line and mode.
  std::string dropFilePath;
  i16 dropFileKind = kDropNone;
  bool localMode = false;
  i16 comPort = 0;
  std::string comPortText;
  std::string connectSpeed;
  std::string portSpeed;
  i16 nodeNumber = 0;
  bool colorGraphics = false;
  bool ansiTerminal = false;
  std::string graphicsModeText;
  bool errorCorrected = false;
  i16 irqNumber = 0;
  bool useFossil = false;
  i16 fossilSignature = 0;
  HostLine hostLine = HostLine::Serial;
  // HostLine::Socket and HostLine::SerialDescriptor: the host's descriptor.
  int socketDescriptor = -1;
  bool utf8 = false;  // the caller's terminal takes UTF-8: what is sent is converted from CP437

  // Time, in minutes.
  i16 minutesLeft = 0;
  i16 timeAllowed = 0;
  i16 minutesUsed = 0;
  std::string logonTimeText;
  i16 logonMinute = 0;
  i16 doorStartMinute = 0;
  i16 minutesLeftNow = 0;
  i16 timeAdjustment = 0;

  // Local toggles.
  bool screenDisplay = false;
  bool printerOn = false;
  bool pageBell = false;
  bool callerAlarm = false;
  std::string sysopFlagChar;
  std::string nodeChatChar;

  // BBS, sysop and door identity.
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string sysopName;
  std::string doorTitle;
  std::string doorVersion;
  std::string doorId;

  // DOOR.SYS only (USERINFO.DAT line 4 and DORINFOx.DEF line 6 use the two marked ones).
  std::string doorSysSpeedText;  // line 2 as read
  i16 parityBits = 0;
  std::string secondsLeftText;  // line 18, written back unchanged
  std::string mainDirectoryPath;
  std::string genDirectoryPath;
  std::string dropSysopName;
  std::string eventTime;
  std::string ansiNgText;         // also USERINFO.DAT line 4
  std::string recordLockingText;  // also DORINFOx.DEF line 6
  std::string lastCallTime;

  // PCBoard only.
  std::string pcbSysRecord;    // 128 bytes as read
  std::string usersSysRecord;  // first 258 bytes of USERS.SYS as read
  std::string pcbUserRecord;   // 400 bytes as read
  std::string usersFilePath;
  std::string pcbLanguage;
  i16 elapsedTimeOn = 0;

  // Lines of the format read that the door writes back unchanged, by line number (from 1).
  std::map<int, CarriedLine> carriedLines;
  // How many lines the drop file that was read had (the write-back rules of some formats
  // depend on it).
  int linesRead = 0;
  // The drop file's lines ended in a lone CR: they are written back so.
  bool crLineEnds = false;
  // The names start-up made fit, with the drop file's spelling of each.
  std::vector<NameSpelling> nameSpellings;
};

}  // namespace qz
