// One external program that the user registered for file extensions: how to
// start it (executable, command line, working folder, PATH addition, window
// mode) and which extensions it opens. Kept by the user preferences.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/sys/xml_node.h"

namespace catalog {

class TProgramConfiguration {
 public:
  TProgramConfiguration() = default;

  const std::string& name() const { return fName; }
  void setName(std::string_view v) { fName = v; }
  // The executable's file name; when none is set but a command line is, the
  // file-name part of the command line's program (see splitCommandLine).
  std::string exeName() const;
  void setExeName(std::string_view v) { fExeFileName = v; }
  // The executable's folder (stored form when set here); when none is set but
  // a command line is, the folder part of the command line's program.
  std::string exePath() const;
  void setExePath(std::string_view v);
  const std::string& befehlsZeile() const { return fBefehlsZeile; }
  void setBefehlsZeile(std::string_view v) { fBefehlsZeile = v; }
  const std::string& workDir() const { return fWorkDir; }
  void setWorkDir(std::string_view v) { fWorkDir = v; }
  const std::string& pathEnvVar() const { return fPathEnvVar; }
  void setPathEnvVar(std::string_view v) { fPathEnvVar = v; }
  // The window state asked for when the program is started (3: maximized).
  uint32_t showMode() const { return fShowMode; }
  void setShowMode(uint32_t v) { fShowMode = v; }
  uint16_t installState() const { return fInstallState; }
  // The extensions it opens, normally each with a leading ".".
  std::vector<std::string>& extensions() { return fExtensions; }
  const std::vector<std::string>& extensions() const { return fExtensions; }

  // True when one of the extensions equals anExtension without regard to
  // case; a "." is put in front of anExtension when it lacks one.
  bool registredForExt(std::string_view anExtension) const;

  // A copy of every setting except installState (which starts at 0).
  std::unique_ptr<TProgramConfiguration> clone() const;

  // The entry as lines of the preferences file (without line ends).
  std::vector<std::string> asXMLText() const;

  // Reads the entry whose "program" node stands at tagNum and the
  // "executable", "workdirectory", "extension", "command-line" and "envvar"
  // nodes right after it. Leaves tagNum on the last node read (one past the
  // end when the program node is the last node). nullptr, tagNum unchanged,
  // when the node at tagNum is not a "program" node.
  //
  // With loss, notes what these nodes hold that the entry does not keep or
  // asXMLText would not write back (see noteXmlLoss): an attribute other
  // than those asXMLText writes ("name" and "windowmode" of the program,
  // "name" and "path" of the executable, "value" of the others) or one
  // given twice, text, a window mode that is no 32-bit unsigned number, and
  // a second executable, working folder, command line or PATH addition.
  // The node after the last one read is left to the caller: an element that
  // is none of these ends the entry there.
  static std::unique_ptr<TProgramConfiguration> parseTag(const TXMLNodeList& xmlElemente, int& tagNum,
                                                         std::optional<TXmlDamage>* loss = nullptr);

  // A command line's program as folder and file name: a command line that
  // begins with a double quote loses its first and last character and is cut
  // before its next double quote; the folder part ends at the last "/".
  static void splitCommandLine(std::string_view commandLine, std::string& folder, std::string& file);

 private:
  std::string fName;
  std::string fExeFileName;
  std::string fExePath;
  std::string fBefehlsZeile;
  std::string fWorkDir;
  std::string fPathEnvVar;
  uint32_t fShowMode = 3;
  uint16_t fInstallState = 0;
  std::vector<std::string> fExtensions;
};

}  // namespace catalog
