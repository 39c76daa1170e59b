/*
 * Lists the system's drives and answers folder searches per drive. TLinuxDriveProvider reads the
 * mount table and drops pseudo, system, squashfs and non-folder mounts. It resolves each source to
 * its device, classifies it through /sys/block and names it from udev label links, the ISO volume
 * identifier or the mount point's name. Optical devices in /sys/block that are not mounted are
 * appended afterwards. TDriveSets turns one snapshot from its provider into TDriveSet objects,
 * update() matches a later snapshot to them by key, and each TDriveSet collects a bounded list of
 * folders under its root on first use.
 */
#include "catalog/user/drive_sets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <set>

#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"

namespace catalog {

namespace {

// File systems of the kernel and the system that hold no user data.
const std::set<std::string, std::less<>> kPseudoFileSystems = {
    "proc",      "sysfs",      "devtmpfs",  "devpts",   "securityfs", "cgroup",   "cgroup2",
    "pstore",    "bpf",        "debugfs",   "tracefs",  "mqueue",     "hugetlbfs", "configfs",
    "fusectl",   "binfmt_misc", "autofs",   "efivarfs", "rpc_pipefs", "nsfs",     "selinuxfs"};

// A match here gives dtREMOTE, but only after the optical check in typeOf, so an iso9660 or udf
// mount never counts as remote.
const std::set<std::string, std::less<>> kRemoteFileSystems = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "ceph", "glusterfs", "fuse.davfs", "davfs"};

// System folders whose mounts are not drives; removable media mounted below
// /run/media stay.
bool isSystemMountPoint(std::string_view mountPoint) {
  // Removable media under /run/media/ are exempt before the prefix test. A prefix matches only
  // exactly or when followed by "/", so "/dev/shm" is a system mount but "/devices" is not. The
  // index after the prefix is read only when the point is longer than the prefix.
  if (mountPoint.starts_with("/run/media/")) return false;
  for (std::string_view prefix : {"/proc", "/sys", "/dev", "/run"}) {
    if (mountPoint == prefix || (mountPoint.starts_with(prefix) && mountPoint[prefix.size()] == '/')) return true;
  }
  return mountPoint.starts_with("/snap/");
}

// The mount table writes blanks, tabs, line breaks and backslashes as octal
// escapes ("\040").
std::string unescapeMountField(std::string_view field) {
  // Example: "My\040Disk" decodes 0*64+4*8+0 = 32, a blank, giving "My Disk". The first digit is
  // limited to 0–3 so the value fits in a byte. A backslash without three octal digits after it is
  // copied as is.
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// udev writes blanks and other unsafe bytes of a label as "\xHH".
std::string unescapeLabel(std::string_view name) {
  // Example: "\x20" becomes strtol("20", 16) = 32, a blank. The result is forced to valid UTF-8,
  // because a label may hold any bytes.
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      out.push_back(static_cast<char>(std::strtol(std::string(name.substr(i + 2, 2)).c_str(), nullptr, 16)));
      i += 3;
      continue;
    }
    out.push_back(name[i]);
  }
  return sys::toValidUtf8(out);
}

// Trailing slashes are stripped, but a lone "/" is kept, and it then gives "". For example,
// "/media/usb/" gives "usb", and "/dev/sr0" gives "sr0".
std::string baseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// isDirectory follows links through stat. exists uses lstat, so a dangling link still counts as
// existing, which suits the link entries of /sys/block.
bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// At most 4096 bytes are read. Any error gives an empty string, which never equals "1".
std::string readSmallFile(const std::string& path) {
  std::string error;
  return sys::readWholeFile(path, &error, 4096).value_or(std::string());
}

// The names in a folder, sorted; "." and ".." left out.
std::vector<std::string> folderEntries(const std::string& folder) {
  // The names are sorted so that scans and first matches do not depend on the order readdir
  // returns. A folder that cannot be opened gives an empty list.
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The volume identifier of an ISO 9660 primary volume descriptor (sector
// 16), or empty.
std::string isoVolumeName(const std::string& device) {
  // Reads 72 bytes at byte 16*2048 = 32768 and requires type byte 1 and "CD001". It then takes the
  // 32-byte identifier at offset 40 and trims trailing blanks and NULs.
  const int fd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  char pvd[72];
  const ssize_t n = ::pread(fd, pvd, sizeof pvd, 16 * 2048);
  ::close(fd);
  if (n != static_cast<ssize_t>(sizeof pvd) || pvd[0] != 1 || std::string_view(pvd + 1, 5) != "CD001") return {};
  std::string_view id(pvd + 40, 32);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.remove_suffix(1);
  return sys::toValidUtf8(id);
}

// A mount table larger than this is not read.
constexpr std::size_t kMaxMountTable = std::size_t{16} << 20;

struct MountLine {
  std::string device, mountPoint, fsType;
};

// Lines are split on "\n", and only the first three blank- or tab-separated fields are used. A
// line with fewer fields is skipped. The device and mount point are unescaped, but the type is
// kept raw. A read failure gives an empty text and so no mounts.
std::vector<MountLine> readMounts(const std::string& file) {
  std::vector<MountLine> mounts;
  std::string error;
  const std::string text = sys::readWholeFile(file, &error, kMaxMountTable).value_or(std::string());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + pos, end - pos);
    // This moves past the newline. For a last line without one, pos becomes size+1 and the loop
    // ends.
    pos = end + 1;
    std::vector<std::string_view> fields;
    std::size_t f = 0;
    while (f < line.size() && fields.size() < 3) {
      while (f < line.size() && (line[f] == ' ' || line[f] == '\t')) ++f;
      const std::size_t start = f;
      while (f < line.size() && line[f] != ' ' && line[f] != '\t') ++f;
      if (f > start) fields.push_back(line.substr(start, f - start));
    }
    if (fields.size() < 3) continue;
    mounts.push_back({unescapeMountField(fields[0]), unescapeMountField(fields[1]), std::string(fields[2])});
  }
  return mounts;
}

// The device behind a mount source: symbolic links (/dev/disk/by-uuid/...)
// resolved; the source itself when it is not a path or cannot be resolved.
std::string resolveDevice(const std::string& source) {
  // A source that does not start with "/", such as "tmpfs" or "server:/share", is returned
  // unchanged, as is a path that realpath cannot resolve.
  if (!source.starts_with("/")) return source;
  char buf[PATH_MAX];
  return ::realpath(source.c_str(), buf) ? std::string(buf) : source;
}

}  // namespace

TLinuxDriveProvider::TLinuxDriveProvider(std::string mountsFile, std::string sysRoot, std::string labelFolder)
    : fMountsFile(std::move(mountsFile)), fSysRoot(std::move(sysRoot)), fLabelFolder(std::move(labelFolder)) {}

// The checks run in order: optical by file system or an "sr" device name, then remote, then RAM.
// The removable flag of the disk decides between removable and fixed. Example: "sda1" is not
// listed directly in /sys/block but is found as /sys/block/sda/sda1, so the flag of "sda" is read.
TQVDriveType TLinuxDriveProvider::typeOf(const std::string& fsType, const std::string& deviceName) const {
  if (fsType == "iso9660" || fsType == "udf" || deviceName.starts_with("sr")) return TQVDriveType::dtCDROM;
  if (kRemoteFileSystems.contains(fsType)) return TQVDriveType::dtREMOTE;
  if (fsType == "tmpfs" || fsType == "ramfs") return TQVDriveType::dtRAMDISK;
  if (!deviceName.empty()) {
    // The disk of a partition is the entry of /sys/block that holds it.
    const std::string block = fSysRoot + "/block/";
    std::string disk;
    if (exists(block + deviceName)) {
      disk = deviceName;
    } else {
      for (const std::string& candidate : folderEntries(block)) {
        if (exists(block + candidate + "/" + deviceName)) {
          disk = candidate;
          break;
        }
      }
    }
    if (!disk.empty() && sys::trimBlanks(readSmallFile(block + disk + "/removable")) == "1") {
      return TQVDriveType::dtREMOVABLE;
    }
  }
  return TQVDriveType::dtFIXED;
}

// Each entry in the label folder is an escaped label whose link target ends in the device name,
// for example "../../sdb1". In sorted order, the first entry that matches wins. readlink does not
// terminate its output, so the length n bounds the view. The fallbacks are the ISO identifier for
// optical drives, then the mount point's name.
std::string TLinuxDriveProvider::labelOf(const std::string& device, const std::string& deviceName, TQVDriveType type,
                                         const std::string& mountPoint) const {
  if (!deviceName.empty()) {
    for (const std::string& entry : folderEntries(fLabelFolder)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink((fLabelFolder + "/" + entry).c_str(), target, sizeof target - 1);
      if (n > 0 && baseName(std::string_view(target, static_cast<std::size_t>(n))) == deviceName) {
        return unescapeLabel(entry);
      }
    }
  }
  if (type == TQVDriveType::dtCDROM) {
    std::string name = isoVolumeName(device);
    if (!name.empty()) return name;
  }
  return baseName(mountPoint);
}

// An optical mount with a device is keyed by its device path; every other mount is keyed by its
// mount point. Entries with equal keys are replaced in place, keeping the first position.
std::vector<TDriveInfo> TLinuxDriveProvider::drives() const {
  std::vector<TDriveInfo> result;
  std::set<std::string> mountedDevices;
  for (const MountLine& m : readMounts(fMountsFile)) {
    if (kPseudoFileSystems.contains(m.fsType) || isSystemMountPoint(m.mountPoint)) continue;
    if (m.fsType == "squashfs") continue;
    // Single files bound into place (as containers do) are no drives.
    struct stat st;
    // A mount whose stat fails is kept; only a point that exists and is not a folder is skipped.
    if (::stat(m.mountPoint.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) continue;
    const std::string device = resolveDevice(m.device);
    const std::string deviceName = device.starts_with("/dev/") ? baseName(device) : std::string();
    TDriveInfo info;
    info.device = device;
    info.root = sys::IncludeTrailingSlash(m.mountPoint);
    info.type = typeOf(m.fsType, deviceName);
    info.mounted = true;
    info.key = info.type == TQVDriveType::dtCDROM && !deviceName.empty() ? device : m.mountPoint;
    info.label = labelOf(device, deviceName, info.type, m.mountPoint);
    // The resolved paths of mounted devices are recorded so that the /sys/block pass below does
    // not list an optical drive twice.
    if (!deviceName.empty()) mountedDevices.insert(device);
    // A later mount on the same point hides the earlier one.
    const auto same = std::find_if(result.begin(), result.end(), [&](const TDriveInfo& d) { return d.key == info.key; });
    if (same != result.end()) {
      *same = std::move(info);
    } else {
      result.push_back(std::move(info));
    }
  }
  // An unmounted optical device gets no root, no label and mounted=false.
  for (const std::string& name : folderEntries(fSysRoot + "/block")) {
    if (!name.starts_with("sr")) continue;
    const std::string device = "/dev/" + name;
    if (mountedDevices.contains(device)) continue;
    TDriveInfo info;
    info.key = device;
    info.device = device;
    info.type = TQVDriveType::dtCDROM;
    result.push_back(std::move(info));
  }
  return result;
}

TDriveSet::TDriveSet(std::string driveLetter) : fDriveLetter(std::move(driveLetter)) {}

// The list is built on the first call and then cached. With an empty root nothing is built, and an
// empty result is rebuilt on every call. The top folders are resolved without regard to case. real
// is both the queue and the result of a breadth-first walk, capped at kMaxDirectories. lstat keeps
// the walk from following linked folders.
const std::vector<std::string>& TDriveSet::directories() {
  if (!fDirectories.empty() || fRootPath.empty()) return fDirectories;
  static constexpr const char* kTopFolders[] = {"Common",       "Public",        "Personal",
                                                "Application Data", "LocalAppData", "99_Nuetzliche_Programme"};
  // Real paths of the folders found; stored forms go into fDirectories.
  std::vector<std::string> real;
  for (const char* top : kTopFolders) {
    const auto resolved = sys::resolveCaseless(fRootPath + top);
    if (resolved && isDirectory(*resolved)) real.push_back(sys::IncludeTrailingSlash(*resolved));
  }
  for (std::size_t i = 0; i < real.size() && real.size() < kMaxDirectories; ++i) {
    for (const std::string& name : folderEntries(real[i])) {
      const std::string path = real[i] + name;
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      if (real.size() >= kMaxDirectories) break;
      real.push_back(path + "/");
    }
  }
  fDirectories.reserve(real.size());
  for (const std::string& path : real) fDirectories.push_back(sys::PathToXMLPath(path));
  return fDirectories;
}

// Matching is case-insensitive and done on the stored forms, with the wanted name as a suffix.
// Each match is counted and, when foundDirs is given, appended to it. An empty list or an empty
// name gives 0.
int TDriveSet::findDirectory(std::string_view subDirectory, std::vector<std::string>* foundDirs) {
  const std::vector<std::string>& dirs = directories();
  if (dirs.empty() || subDirectory.empty()) return 0;
  const std::string wanted = sys::toLower(sys::PathToXMLPath(subDirectory));
  int found = 0;
  for (const std::string& dir : dirs) {
    if (!sys::toLower(dir).ends_with(wanted)) continue;
    if (foundDirs) foundDirs->push_back(dir);
    ++found;
  }
  return found;
}

// A null provider means the Linux provider. The yield runs twice per drive, so two drives serve
// four messages. A drive gets its label and the mounted state only if the snapshot says it is
// mounted; otherwise its state is not ready.
TDriveSets::TDriveSets(std::shared_ptr<const TDriveProvider> provider, std::function<void()> yield)
    : fProvider(provider ? std::move(provider) : std::make_shared<TLinuxDriveProvider>()) {
  for (TDriveInfo& info : fProvider->drives()) {
    auto drive = std::make_unique<TDriveSet>(info.root.empty() ? info.device : info.root);
    drive->fKey = info.key;
    if (yield) yield();
    drive->fDriveType = info.type;
    if (yield) yield();
    drive->fRootPath = info.root;
    drive->fDriveName = info.mounted ? info.label : std::string();
    drive->fDriveState = info.mounted ? TQVDriveState::dsMounted : TQVDriveState::dsNotReady;
    fDrives.push_back(std::move(drive));
  }
}

// An index out of range gives null instead of failing.
TDriveSet* TDriveSets::getDrive(int index) const {
  return index >= 0 && index < count() ? fDrives[static_cast<std::size_t>(index)].get() : nullptr;
}

// Drives are matched to the new snapshot by key. A drive that is missing or unmounted becomes not
// ready and loses its root but keeps its old name. New drives in the snapshot are not added.
void TDriveSets::update() {
  const std::vector<TDriveInfo> now = fProvider->drives();
  for (auto& drive : fDrives) {
    const auto it = std::find_if(now.begin(), now.end(), [&](const TDriveInfo& d) { return d.key == drive->fKey; });
    if (it != now.end() && it->mounted) {
      drive->fDriveState = TQVDriveState::dsMounted;
      drive->fDriveName = it->label;
      drive->fRootPath = it->root;
    } else {
      drive->fDriveState = TQVDriveState::dsNotReady;
      drive->fRootPath.clear();
    }
  }
}

// The cursor is reset and the states are refreshed before the walk. Call this first, then
// getNextCDROM repeatedly until it returns null.
TDriveSet* TDriveSets::getFirstCDROM() {
  fCDScanCounter = 0;
  if (fDrives.empty()) return nullptr;
  update();
  return getNextCDROM();
}

// The walk resumes at the shared cursor and returns each optical drive whatever its state.
TDriveSet* TDriveSets::getNextCDROM() {
  while (fCDScanCounter < fDrives.size()) {
    TDriveSet* drive = fDrives[fCDScanCounter++].get();
    if (drive->fDriveType == TQVDriveType::dtCDROM) return drive;
  }
  return nullptr;
}

}  // namespace catalog
