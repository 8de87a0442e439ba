// The drop file as a host leaves it: in the host's folder, owned by the host's account and
// writable by the door's group, often a link to a file per node, sometimes read-only; the door
// runs under an account of its own and writes the file back where it is, as it is. And the
// caller's name as hosts write it: with double quotes, in UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/files.h"
#include "support/any_account_binary.h"
#include "support/door_session.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace qz::test {
namespace {

constexpr uid_t kDoor = 65534;  // the door's account, and its group
constexpr uid_t kHost = 1234;   // the host's account

// A game folder the door's account owns, with the host's folder "bbs" inside that only root
// may write, and a qzlotto.cfg naming the drop file there.
struct HostedGame {
  HostedGame() {
    writeGameDirectory(dir);
    dir.write("qzlotto.cfg", "bbs/DOOR.SYS\r\nTest BBS\r\nJane\r\nSysop\r\n");
    std::filesystem::create_directory(dir.file("bbs"));
  }

  // The game folder handed to the door's account; the host's folder stays root's, 0755.
  void handToTheDoor() {
    ASSERT_EQ(::chown(dir.path().c_str(), kDoor, kDoor), 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename() == "bbs") continue;
      ASSERT_EQ(::lchown(entry.path().c_str(), kDoor, kDoor), 0) << entry.path();
    }
    ASSERT_EQ(::chmod(dir.file("bbs").c_str(), 0755), 0);
  }

  // A caller who looks at the menu (buys a quick pick with `buy`) and quits; the exit status.
  // `atMenu` runs while the door waits at its menu.
  int visitAndQuit(uid_t account, bool buy = false, const std::function<void()>& atMenu = {}) {
    door = std::make_unique<DoorSession>(
        DoorSpec{.dir = dir.path(),
                 .args = {"qzlotto.cfg", "FD"},
                 .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}, {"QZLOTTO_SEED", "7"}},
                 .program = account != 0 ? anyAccountBinary() : QZ_BINARY,
                 .stdioOnNull = true,
                 .uid = account});
    SessionEnd& caller = door->caller();
    EXPECT_TRUE(caller.until("Press"));
    caller.send("\r");
    EXPECT_TRUE(caller.until("\x1b[12;37f"));
    EXPECT_TRUE(caller.until("\x1b[0m"));
    if (atMenu) atMenu();
    if (buy) {
      caller.send("c");
      EXPECT_TRUE(caller.until("\x1b[19;64f"));
      caller.send("y");
      EXPECT_TRUE(caller.until("\x1b[12;37f"));
      EXPECT_TRUE(caller.until("\x1b[0m"));
    }
    caller.send("q");
    EXPECT_TRUE(caller.until("Are you sure you want to quit?"));
    caller.send("Y");
    return door->exitStatus(15000);
  }

  // What the door wrote on standard error (its console's pty).
  std::vector<std::string> errorLines() const {
    std::vector<std::string> lines;
    const std::string& out = door->console().received();
    for (std::size_t at = out.find("qzlotto: "); at != std::string::npos;
         at = out.find("qzlotto: ", at + 1)) {
      lines.push_back(out.substr(at, out.find_first_of("\r\n", at) - at));
    }
    return lines;
  }

  // What qzlotto WHO shows on a UTF-8 terminal, once it lists the door's node.
  std::string who() {
    std::string shown;
    for (int attempt = 0; attempt < 100 && shown.find("menu") == std::string::npos; ++attempt) {
      DoorSession list(DoorSpec{.dir = dir.path(),
                                .args = {"WHO"},
                                .env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
                                .line = DoorSpec::Line::Pty,
                                .callerCharset = VtermScreen::Charset::Utf8});
      list.exitStatus(5000);
      shown = list.caller().received();
    }
    return shown;
  }

  TempDir dir;
  std::unique_ptr<DoorSession> door;
};

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Written back in place: through the host's link, into the host's file, its owner, group and
// mode as the host made them, with no right on the host's folder.
TEST(DropFileHost, WrittenBackInPlaceAsTheHostSetItUp) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the door as an account of its own";
  struct Case {
    const char* what;
    std::string file;                          // the host's file in bbs/
    std::function<void(const TempDir&)> link;  // what else the host set up
  };
  const Case cases[] = {
      {"a file of the host's, writable by the door's group", "DOOR.SYS", {}},
      {"a link to the node's file", "node1.sys",
       [](const TempDir& dir) {
         std::filesystem::create_symlink("node1.sys", dir.file("bbs/DOOR.SYS"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HostedGame game;
    const std::string hostFile = game.dir.file("bbs/" + c.file);
    const std::string sent = doorSysFor("John Doe", "COM1:");
    game.dir.write("bbs/" + c.file, sent);
    ASSERT_EQ(::chown(hostFile.c_str(), kHost, kDoor), 0);
    ASSERT_EQ(::chmod(hostFile.c_str(), 0664), 0);
    if (c.link) c.link(game.dir);
    const ino_t inode = statOf(hostFile).st_ino;
    game.handToTheDoor();

    EXPECT_EQ(game.visitAndQuit(kDoor), 0);
    EXPECT_TRUE(game.errorLines().empty()) << game.errorLines().at(0);
    const struct stat after = statOf(hostFile);
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(after.st_uid, kHost);
    EXPECT_EQ(after.st_gid, kDoor);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(std::filesystem::is_symlink(game.dir.file("bbs/DOOR.SYS")), bool(c.link));
    // Written: the toggles the host left empty come back as N.
    const auto lines = platform::splitTextLines(game.dir.read("bbs/" + c.file));
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines.at(6), "N");
    EXPECT_EQ(lines.at(9), "JOHN DOE");
    EXPECT_NE(game.dir.read("bbs/" + c.file), sent);
    // Nothing else in the host's folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.dir.file("bbs")),
                            std::filesystem::directory_iterator()),
              c.link ? 2 : 1);
  }
}

// A drop file the door may not write is left as it was: the error handler, and the host's log
// names the file.
TEST(DropFileHost, AReadOnlyDropFileGoesToTheErrorHandler) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the door as an account of its own";
  HostedGame game;
  const std::string hostFile = game.dir.file("bbs/DOOR.SYS");
  const std::string sent = doorSysFor("John Doe", "COM1:");
  game.dir.write("bbs/DOOR.SYS", sent);
  ASSERT_EQ(::chown(hostFile.c_str(), kHost, kDoor), 0);
  ASSERT_EQ(::chmod(hostFile.c_str(), 0444), 0);
  game.handToTheDoor();

  EXPECT_EQ(game.visitAndQuit(kDoor), 1);
  EXPECT_EQ(game.dir.read("bbs/DOOR.SYS"), sent);
  EXPECT_EQ(statOf(hostFile).st_mode & 07777, 0444u);
  const auto log = platform::splitTextLines(game.dir.read("PORTCO.ERR"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("Portico: ERROR #  70  in Line 30 ", 0), 0u) << log[0];
  EXPECT_EQ(game.errorLines(),
            std::vector<std::string>{"qzlotto: drop file bbs/DOOR.SYS: Permission denied"});
  EXPECT_NE(game.door->console().received().find("Permission denied"), std::string::npos);
}

// One spelling of the caller from start-up on: a double quote the records cannot hold becomes
// an apostrophe, a UTF-8 name the PC's characters; the drop file goes back with its own bytes.
TEST(DropFileHost, NamesAreSpeltOnceEverywhereAndTheDropFileKeepsItsOwn) {
  struct Case {
    std::string name;    // as the host wrote it
    std::string player;  // in lptoday.dat, lotto.log and tickets.dat
    std::string listed;  // by WHO, on a UTF-8 terminal
    std::string back;    // line 10 written back
  };
  const Case cases[] = {
      {"John \"JJ\" Doe", "JOHN 'JJ' DOE", "JOHN 'JJ' DOE", "JOHN \"JJ\" DOE"},
      {"Jos\xc3\xa9 N\xc3\xba\xc3\xb1\x65z", "JOS\x82 N\xa3\xa4\x45Z",
       "JOS\xc3\xa9 N\xc3\xba\xc3\xb1\x45Z", "JOS\xc3\xa9 N\xc3\xba\xc3\xb1\x45Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.player);
    HostedGame game;
    game.dir.write("bbs/DOOR.SYS", doorSysFor(c.name, "COM1:"));
    std::string listed;
    EXPECT_EQ(game.visitAndQuit(0, true, [&] { listed = game.who(); }), 0);
    EXPECT_NE(listed.find("1     " + c.listed + " "), std::string::npos) << listed;
    EXPECT_EQ(game.dir.read("lptoday.dat"), "JOHN NOBODY\r\n" + c.player + "\r\n");
    EXPECT_EQ(game.dir.read("tickets.dat").rfind("\"" + c.player + "\",", 0), 0u);
    EXPECT_EQ(game.dir.read("lotto.log").rfind(c.player + " entered door on ", 0), 0u);
    EXPECT_EQ(platform::splitTextLines(game.dir.read("bbs/DOOR.SYS")).at(9), c.back);
  }
}

}  // namespace
}  // namespace qz::test
