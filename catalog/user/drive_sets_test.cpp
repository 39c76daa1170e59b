/*
 * Tests the drive list built from a fake system in a temporary folder, the CD-ROM walk across a
 * change of the mount table, and the known-folder search of one TDriveSet on a temporary disc
 * tree. The mount table must be written before TDriveSets is built, because the constructor reads
 * the list. It must be written again before getFirstCDROM, which refreshes it.
 */
#include "catalog/user/drive_sets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "catalog/sys/paths.h"
#include "catalog/user/user_test_util.h"

namespace catalog {
namespace {

using testing::TempFolder;

// A fake system: a mount table, a /sys tree and a label folder below a
// temporary folder, and mount points that exist there.
class FakeSystem {
 public:
  // sda is marked not removable and sdb removable, so sda2 lists as fixed and sdb1 as removable;
  // sr0 and sr1 only have to exist under block.
  FakeSystem() {
    dir.mkdir("sys/block/sda/sda2");
    dir.write("sys/block/sda/removable", "0\n");
    dir.mkdir("sys/block/sdb/sdb1");
    dir.write("sys/block/sdb/removable", "1\n");
    dir.mkdir("sys/block/sr0");
    dir.mkdir("sys/block/sr1");
    dir.mkdir("labels");
    // The label link's file name escapes the space, and the listing expects the volume name "BIO
    // 1" for sr0.
    EXPECT_EQ(::symlink("../../sr0", dir.path("labels/BIO\\x201").c_str()), 0);
    for (const char* m : {"media/BIO 1", "media/stick", "media/iso", "net", "ram", "media/later"}) dir.mkdir(m);
    // A disc image whose primary volume descriptor names the volume.
    std::string iso(16 * 2048 + 2048, '\0');
    // Sector 16 (2048-byte sectors) holds an ISO 9660 primary volume descriptor: type 1,
    // identifier CD001, and at offset 40 the 32-byte space-padded volume identifier, which lists
    // as "CHEMIE_2" without the padding.
    iso[16 * 2048] = 1;
    iso.replace(16 * 2048 + 1, 5, "CD001");
    iso.replace(16 * 2048 + 40, 32, "CHEMIE_2                        ");
    dir.write("disc.iso", iso);
    dir.write("hosts", "127.0.0.1 localhost\n");
  }

  void writeMounts(const std::string& text) { dir.write("mounts", text); }

  // proc, the tmpfs at /run/user/1000 and the mount of the file hosts yield no drive; \040 is the
  // mount table's escape for the space in "media/BIO 1". With sr0 mounted, only sr1 is added last,
  // as an optical drive without a disc.
  std::string standardMounts() const {
    return "/dev/sda2 / ext4 rw 0 0\n"
           "proc /proc proc rw 0 0\n"
           "tmpfs /run/user/1000 tmpfs rw 0 0\n"
           "/dev/sda2 " + dir.path("hosts") + " ext4 rw 0 0\n"
           "/dev/sr0 " + dir.path("media/BIO\\0401") + " iso9660 ro 0 0\n"
           "/dev/sdb1 " + dir.path("media/stick") + " vfat rw 0 0\n"
           "server:/share " + dir.path("net") + " nfs4 rw 0 0\n"
           "tmpfs " + dir.path("ram") + " tmpfs rw 0 0\n" +
           dir.path("disc.iso") + " " + dir.path("media/iso") + " iso9660 ro 0 0\n";
  }

  std::shared_ptr<TDriveProvider> provider() const {
    return std::make_shared<TLinuxDriveProvider>(dir.path("mounts"), dir.path("sys"), dir.path("labels"));
  }

  TempFolder dir;
};

TEST(DriveSetsTest, ListsDrivesWithKindsLabelsAndStates) {
  FakeSystem sys;
  sys.writeMounts(sys.standardMounts());
  int yields = 0;
  TDriveSets drives(sys.provider(), [&] { ++yields; });

  struct Expected {
    std::string letter;
    TQVDriveType type;
    TQVDriveState state;
    std::string name;
  };
  // "/" has no last name component, hence its empty name; stick, net and ram have no label link
  // and take the mount point's name.
  const Expected expected[] = {
      {"/", TQVDriveType::dtFIXED, TQVDriveState::dsMounted, ""},
      {sys.dir.path("media/BIO 1/"), TQVDriveType::dtCDROM, TQVDriveState::dsMounted, "BIO 1"},
      {sys.dir.path("media/stick/"), TQVDriveType::dtREMOVABLE, TQVDriveState::dsMounted, "stick"},
      {sys.dir.path("net/"), TQVDriveType::dtREMOTE, TQVDriveState::dsMounted, "net"},
      {sys.dir.path("ram/"), TQVDriveType::dtRAMDISK, TQVDriveState::dsMounted, "ram"},
      {sys.dir.path("media/iso/"), TQVDriveType::dtCDROM, TQVDriveState::dsMounted, "CHEMIE_2"},
      {"/dev/sr1", TQVDriveType::dtCDROM, TQVDriveState::dsNotReady, ""},
  };
  ASSERT_EQ(drives.count(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < drives.count(); ++i) {
    SCOPED_TRACE(i);
    const TDriveSet* d = drives.getDrive(i);
    EXPECT_EQ(d->driveLetter(), expected[i].letter);
    EXPECT_EQ(d->driveType(), expected[i].type);
    EXPECT_EQ(d->driveState(), expected[i].state);
    EXPECT_EQ(d->driveName(), expected[i].name);
  }
  EXPECT_EQ(drives.getDrive(6)->rootPath(), "");
  EXPECT_EQ(drives.getDrive(7), nullptr);
  // Two yields per drive: 7 drives give 14.
  EXPECT_EQ(yields, 2 * drives.count());
}

TEST(DriveSetsTest, CdRomWalkAndRefresh) {
  FakeSystem sys;
  sys.writeMounts(sys.standardMounts());
  TDriveSets drives(sys.provider());
  // The walk follows list order: sr0, then the ISO image, then sr1.
  TDriveSet* first = drives.getFirstCDROM();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->driveName(), "BIO 1");
  EXPECT_EQ(drives.getNextCDROM()->driveName(), "CHEMIE_2");
  TDriveSet* sr1 = drives.getNextCDROM();
  ASSERT_NE(sr1, nullptr);
  EXPECT_EQ(sr1->driveLetter(), "/dev/sr1");
  EXPECT_EQ(drives.getNextCDROM(), nullptr);
  // Past the end the walk stays there until getFirstCDROM restarts it.
  EXPECT_EQ(drives.getNextCDROM(), nullptr);
  EXPECT_EQ(drives.getFirstCDROM(), first) << "a new walk starts at the first again";

  // The disc of sr0 is taken out and one is put into sr1: the next walk
  // refreshes both.
  sys.writeMounts("/dev/sr1 " + sys.dir.path("media/later") + " udf ro 0 0\n");
  // The refresh updates the existing TDriveSet of /dev/sr0 in place, so the pointer taken before
  // is still the one returned.
  ASSERT_EQ(drives.getFirstCDROM(), first);
  EXPECT_EQ(first->driveState(), TQVDriveState::dsNotReady);
  EXPECT_EQ(first->driveName(), "BIO 1") << "the name stays";
  EXPECT_EQ(first->rootPath(), "");
  EXPECT_EQ(sr1->driveState(), TQVDriveState::dsMounted);
  // With no label link, sr1 takes its new mount point's name.
  EXPECT_EQ(sr1->driveName(), "later");
  EXPECT_EQ(sr1->rootPath(), sys.dir.path("media/later/"));
}

TEST(DriveSetsTest, NoDrivesAtAll) {
  FakeSystem sys;
  sys.writeMounts("proc /proc proc rw 0 0\n");
  std::filesystem::remove_all(sys.dir.path("sys/block/sr0"));
  std::filesystem::remove_all(sys.dir.path("sys/block/sr1"));
  TDriveSets drives(sys.provider());
  EXPECT_EQ(drives.count(), 0);
  EXPECT_EQ(drives.getFirstCDROM(), nullptr);
  EXPECT_EQ(drives.getNextCDROM(), nullptr);
  // Unreadable paths yield an empty list, not a failure.
  TDriveSets missing(std::make_shared<TLinuxDriveProvider>("/nirgends/mounts", "/nirgends/sys", "/nirgends/l"));
  EXPECT_EQ(missing.count(), 0);
}

TEST(DriveSetsTest, KnownFoldersOfADisc) {
  TempFolder disc;
  // COMMON matches the top folder Common despite case; Other is no top folder, so nothing below it
  // is collected.
  disc.mkdir("COMMON/978-3-12-345670-3/Kapitel1");
  disc.mkdir("COMMON/978-3-12-345670-3/Extras/978-3-12-345670-3");
  disc.mkdir("Public/b");
  disc.mkdir("Other/ignored");
  // Links are not followed, so this link to the disc root neither shows up nor loops.
  ASSERT_EQ(::symlink("..", disc.path("Public/b/loop").c_str()), 0);
  TDriveSet drive(disc.path());
  drive.setRootPath(disc.path());

  const std::string root = sys::PathToXMLPath(disc.path());
  // Breadth first: the top folders, then their children, then Extras before Kapitel1 by name, then
  // the deepest folder.
  EXPECT_EQ(drive.directories(),
            (std::vector<std::string>{root + "COMMON/", root + "Public/", root + "COMMON/978-3-12-345670-3/",
                                      root + "Public/b/", root + "COMMON/978-3-12-345670-3/Extras/",
                                      root + "COMMON/978-3-12-345670-3/Kapitel1/",
                                      root + "COMMON/978-3-12-345670-3/Extras/978-3-12-345670-3/"}));

  std::vector<std::string> found;
  EXPECT_EQ(drive.findDirectory("978-3-12-345670-3/", &found), 2);
  EXPECT_EQ(found, (std::vector<std::string>{root + "COMMON/978-3-12-345670-3/",
                                             root + "COMMON/978-3-12-345670-3/Extras/978-3-12-345670-3/"}));
  EXPECT_EQ(drive.findDirectory("KAPITEL1/"), 1);
  // Backslash separators still match, because the argument is compared in stored form.
  EXPECT_EQ(drive.findDirectory("common\\978-3-12-345670-3\\kapitel1\\"), 1) << "stored form, case ignored";
  EXPECT_EQ(drive.findDirectory(""), 0);
  EXPECT_EQ(drive.findDirectory("Other/"), 0);

  // No root path, so collection finds no folder.
  TDriveSet empty("/dev/sr9");
  EXPECT_TRUE(empty.directories().empty());
  EXPECT_EQ(empty.findDirectory("x/"), 0);
}

}  // namespace
}  // namespace catalog
