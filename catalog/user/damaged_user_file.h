// A user file that the program reads and later writes back (the bookmarks,
// the preferences, the information cache, a page's drawings) and that could
// not be read to its end cleanly is kept beside itself before the program
// replaces or removes it. The program goes on with what it could read and
// writes its files as always; the bytes the user had stay on disk under the
// file's name followed by ".damaged-" and the date and time, a name the
// program never reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalog/sys/xml_node.h"

namespace catalog {

class TLogger;

struct TKeptFile {
  bool ok = true;           // kept, or nothing to keep (the file is not there)
  std::string copy;         // where the bytes are kept; empty when there was no file
  bool keptBefore = false;  // an earlier copy with the same bytes counts
  std::string error;        // why the file could not be kept
};

// Keeps the bytes of the file at path (resolved without regard to case) in
// the same folder as "<name>.damaged-<yyyymmdd-hhmmss>" ("-2", "-3" ...
// appended while that name is taken), written atomically; an earlier copy is
// never overwritten. When a kept copy of that file holds the same bytes
// already, it counts and nothing is written, so a file is kept once however
// often it is read.
TKeptFile keepDamagedFile(const std::string& path);

// Why a user file did not read cleanly, as said in the log: it could not be
// read (nodes is nullopt, error says why), the reading met damage, or its
// root element is not `root`. Empty when it read cleanly: an empty file, or
// one of blanks only, has nothing to lose.
std::string userFileReadProblem(const std::optional<TXMLNodeList>& nodes, std::string_view error,
                                const std::optional<TXmlDamage>& damage, std::string_view root);

// One user file between its reading and its writes, kept by the object that
// reads and writes it.
class TDamagedUserFile {
 public:
  // The file at path was read; problem tells why it did not read cleanly
  // (empty: it did).
  void noteRead(std::string path, std::string problem);
  // The file read did not read cleanly and is not kept yet.
  bool pending() const { return !fProblem.empty(); }

  // Call before each write or removal of the file. A file that did not read
  // cleanly is kept first, once; the log (when there is one) and the
  // standard error output say where. False, with the reason in *error, when
  // it could not be kept: the file must then be left as it is, and the next
  // call tries again.
  bool keepBeforeReplacing(TLogger* logger, std::string* error);
  // Where the file's bytes were kept; empty while they were not.
  const std::string& keptAs() const { return fKeptAs; }

 private:
  std::string fPath;
  std::string fProblem;
  std::string fKeptAs;
};

}  // namespace catalog
