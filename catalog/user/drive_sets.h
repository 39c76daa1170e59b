// The drives of the computer, used to find a title's disc by its volume name
// when a material file is missing.
//
// On Linux a drive is a mounted file system (from the mount table, without
// the kernel's pseudo file systems) or an optical drive (/sys/block/sr*)
// with no disc mounted. Its "letter" is its mount point (or, for an optical
// drive without a mounted disc, its device), its root path the mount point
// with a trailing "/". The drive list is read through a provider, so tests
// can give a fake mount table and /sys tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

enum class TQVDriveType { dtUnknown, dtCDROM, dtDVDROM, dtREMOVABLE, dtFIXED, dtREMOTE, dtRAMDISK };
enum class TQVDriveState { dsUnMounted, dsMounted, dsNotReady };

// One drive as the provider sees it at the moment.
struct TDriveInfo {
  // What names the drive across refreshes: the device of an optical drive,
  // else the mount point.
  std::string key;
  // The mount source or device ("/dev/sr0").
  std::string device;
  // The mount point with a trailing "/"; empty when nothing is mounted.
  std::string root;
  TQVDriveType type = TQVDriveType::dtUnknown;
  bool mounted = false;
  // The volume name; empty when unknown or not mounted.
  std::string label;
};

class TDriveProvider {
 public:
  virtual ~TDriveProvider() = default;
  virtual std::vector<TDriveInfo> drives() const = 0;
};

// Reads the mount table, /sys/block and the volume labels of the system, or
// of a fake tree given by the three paths.
//  - Kinds: iso9660 or udf file systems and sr* devices are CD-ROM drives;
//    devices whose disk is marked removable are removable; network file
//    systems are remote; tmpfs and ramfs are RAM disks; anything else is
//    fixed.
//  - Labels: the entry of the label folder that links to the device; else,
//    for a CD-ROM, the volume identifier of the disc's ISO 9660 primary
//    volume descriptor; else the mount point's own name.
class TLinuxDriveProvider : public TDriveProvider {
 public:
  explicit TLinuxDriveProvider(std::string mountsFile = "/proc/self/mounts", std::string sysRoot = "/sys",
                               std::string labelFolder = "/dev/disk/by-label");
  std::vector<TDriveInfo> drives() const override;

 private:
  TQVDriveType typeOf(const std::string& fsType, const std::string& deviceName) const;
  std::string labelOf(const std::string& device, const std::string& deviceName, TQVDriveType type,
                      const std::string& mountPoint) const;
  std::string fMountsFile;
  std::string fSysRoot;
  std::string fLabelFolder;
};

class TDriveSet {
 public:
  // Known folders below the top folders are collected up to this number.
  static constexpr std::size_t kMaxDirectories = 100000;

  explicit TDriveSet(std::string driveLetter);

  const std::string& driveName() const { return fDriveName; }
  void setDriveName(std::string_view v) { fDriveName = v; }
  TQVDriveType driveType() const { return fDriveType; }
  void setDriveType(TQVDriveType v) { fDriveType = v; }
  // The mount point, or the device of an optical drive without a disc.
  const std::string& driveLetter() const { return fDriveLetter; }
  TQVDriveState driveState() const { return fDriveState; }
  void setDriveState(TQVDriveState v) { fDriveState = v; }
  // The mount point with a trailing "/", empty when nothing is mounted.
  const std::string& rootPath() const { return fRootPath; }
  void setRootPath(std::string_view v) { fRootPath = v; }

  // The known folders of the disc in stored form, each with a trailing "/":
  // the top folders "Common", "Public", "Personal", "Application Data",
  // "LocalAppData" and "99_Nuetzliche_Programme" that exist (matched without
  // regard to case) and every folder below them, breadth first, subfolders
  // in name order, symbolic links not followed. Collected on first use and
  // not again.
  const std::vector<std::string>& directories();
  // Appends to foundDirs (when given) every known folder whose path ends
  // with subDirectory (stored form, case ignored); the number found. 0 for
  // an empty subDirectory.
  int findDirectory(std::string_view subDirectory, std::vector<std::string>* foundDirs = nullptr);

 private:
  std::string fDriveName;
  TQVDriveType fDriveType = TQVDriveType::dtUnknown;
  std::string fDriveLetter;
  TQVDriveState fDriveState = TQVDriveState::dsUnMounted;
  std::string fRootPath;
  std::string fKey;
  std::vector<std::string> fDirectories;
  friend class TDriveSets;
};

class TDriveSets {
 public:
  // Builds the list from the provider (the system's when null). yield, when
  // set, is called twice per drive so that the user interface stays
  // responsive while slow drives answer.
  explicit TDriveSets(std::shared_ptr<const TDriveProvider> provider = nullptr,
                      std::function<void()> yield = nullptr);

  int count() const { return static_cast<int>(fDrives.size()); }
  // nullptr outside 0 .. count-1.
  TDriveSet* getDrive(int index) const;

  // Refreshes state, volume name and mount point of every drive: a drive
  // that is mounted now is dsMounted with the current volume name; any other
  // is dsNotReady and keeps its name.
  void update();
  // Refreshes the list and returns its first CD-ROM drive, restarting the
  // walk; nullptr when there is none.
  TDriveSet* getFirstCDROM();
  // The next CD-ROM drive after the one returned last; nullptr at the end.
  // Does not refresh.
  TDriveSet* getNextCDROM();

 private:
  std::shared_ptr<const TDriveProvider> fProvider;
  std::vector<std::unique_ptr<TDriveSet>> fDrives;
  std::size_t fCDScanCounter = 0;
};

}  // namespace catalog
