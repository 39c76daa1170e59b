/*
 * Holds one external program entry and converts it to and from the lines of the preferences file.
 * The executable's name and folder are either set directly or derived on demand from the command
 * line through splitCommandLine, so exeName, exePath, clone and asXMLText all see the derived
 * values when none are set. parseTag reads a program node and the known child nodes right after it
 * into a new entry. When it is given a loss record, it also notes what asXMLText would not write
 * back, and it leaves tagNum where the caller's loop can go on.
 */
#include "catalog/user/program_configuration.h"

#include <algorithm>
#include <cstdint>

#include "catalog/sys/text.h"
#include "catalog/base/tools.h"
#include "catalog/user/user_xml.h"

namespace catalog {

void TProgramConfiguration::splitCommandLine(std::string_view commandLine, std::string& folder, std::string& file) {
  std::string_view program = commandLine;
  if (!program.empty() && program.front() == '"') {
    // Dropping the first and the last character removes the opening quote and whatever ends the
    // line: "\"/opt/Tools/viewer\" -p" becomes "/opt/Tools/viewer\" -", and the cut at the next
    // quote then gives "/opt/Tools/viewer". A lone quote leaves nothing.
    program = program.size() >= 2 ? program.substr(1, program.size() - 2) : std::string_view{};
    const std::size_t quote = program.find('"');
    if (quote != std::string_view::npos) program = program.substr(0, quote);
  }
  const std::size_t slash = program.rfind('/');
  // With no slash the whole program is the file name and the folder is empty; otherwise the folder
  // keeps its trailing slash, as in "/opt/Tools/".
  const std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
  folder = program.substr(0, cut);
  file = program.substr(cut);
}

std::string TProgramConfiguration::exeName() const {
  // A set name wins even over a command line; with neither set, the empty name is returned.
  if (!fExeFileName.empty() || fBefehlsZeile.empty()) return fExeFileName;
  std::string folder, file;
  splitCommandLine(fBefehlsZeile, folder, file);
  return file;
}

std::string TProgramConfiguration::exePath() const {
  if (!fExePath.empty() || fBefehlsZeile.empty()) return fExePath;
  std::string folder, file;
  splitCommandLine(fBefehlsZeile, folder, file);
  return folder;
}

// Only the folder is converted to stored form; setExeName and the other setters keep their text as
// given.
void TProgramConfiguration::setExePath(std::string_view v) { fExePath = PathToXMLPath(v); }

bool TProgramConfiguration::registredForExt(std::string_view anExtension) const {
  if (fExtensions.empty()) return false;
  std::string ext(anExtension);
  // An empty extension becomes "." and so matches only a registered ".".
  if (ext.empty() || ext.front() != '.') ext.insert(ext.begin(), '.');
  for (const std::string& e : fExtensions) {
    if (sys::equalsCaseless(e, ext)) return true;
  }
  return false;
}

std::unique_ptr<TProgramConfiguration> TProgramConfiguration::clone() const {
  auto copy = std::make_unique<TProgramConfiguration>();
  copy->setName(name());
  // The getters are used, so a name and folder derived from the command line are stored explicitly
  // in the copy; installState is not copied and stays 0.
  copy->setExeName(exeName());
  copy->setExePath(exePath());
  copy->setBefehlsZeile(befehlsZeile());
  copy->setPathEnvVar(pathEnvVar());
  copy->setWorkDir(workDir());
  copy->setShowMode(showMode());
  copy->fExtensions = fExtensions;
  return copy;
}

std::vector<std::string> TProgramConfiguration::asXMLText() const {
  std::vector<std::string> lines;
  lines.push_back("<program " + userXmlAttr("name", fName) + " " +
                  userXmlAttr("windowmode", std::to_string(fShowMode)) + " >");
  // The executable line is always written, with the derived name and folder when none are set; the
  // optional lines below are left out when empty.
  lines.push_back("<executable " + userXmlAttr("name", exeName()) + " " + userXmlAttr("path", exePath()) + " />");
  if (!fBefehlsZeile.empty()) lines.push_back("<command-line " + userXmlAttr("value", fBefehlsZeile) + " />");
  if (!fWorkDir.empty()) lines.push_back("<workdirectory " + userXmlAttr("value", fWorkDir) + " />");
  if (!fPathEnvVar.empty()) lines.push_back("<envvar " + userXmlAttr("value", fPathEnvVar) + " />");
  for (const std::string& ext : fExtensions) lines.push_back("<extension " + userXmlAttr("value", ext) + " />");
  lines.push_back("</program>");
  return lines;
}

namespace {

// The value of the first attribute of node with exactly that name, if any.
const std::string* attrValue(const TXMLNode& node, std::string_view name, std::string& buffer) {
  // The value is copied into the caller's buffer, so the pointer stays valid only until the next
  // call with that buffer; each caller copies it first.
  for (int i = 0; i < node.attrCount(); ++i) {
    if (node.getAttibuteName(i) == name) {
      buffer = node.getAttibuteValue(i);
      return &buffer;
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TProgramConfiguration> TProgramConfiguration::parseTag(const TXMLNodeList& xmlElemente, int& tagNum,
                                                                       std::optional<TXmlDamage>* loss) {
  const int count = static_cast<int>(xmlElemente.size());
  if (tagNum < 0 || tagNum >= count || xmlElemente[static_cast<std::size_t>(tagNum)].Name != "program") return nullptr;
  auto entry = std::make_unique<TProgramConfiguration>();
  std::string buffer;
  const TXMLNode& program = xmlElemente[static_cast<std::size_t>(tagNum)];
  if (const std::string* v = attrValue(program, "name", buffer)) entry->fName = *v;
  // The window mode is written but not read back: any number the entry can
  // hold reads back as it would be written.
  if (const std::string* v = attrValue(program, "windowmode", buffer)) {
    // Only a whole number from 0 to UINT32_MAX passes; fShowMode keeps its default 3 whatever the
    // attribute holds.
    const auto mode = sys::parseWholeNumber64(*v);
    if (!mode || *mode < 0 || *mode > UINT32_MAX)
      noteXmlLoss(loss, program, "program windowmode " + quotedValue(*v) + " that is no window mode");
  }
  noteUnreadAttributes(loss, program, {"name", "windowmode"});
  noteUnreadText(loss, program);
  // The children that hold one value, once they were met.
  std::vector<std::string> single;
  int i = tagNum + 1;
  for (; i < count; ++i) {
    const TXMLNode& node = xmlElemente[static_cast<std::size_t>(i)];
    const bool known = node.Name == "executable" || node.Name == "workdirectory" || node.Name == "extension" ||
                       node.Name == "command-line" || node.Name == "envvar";
    // Without a loss record all checks are skipped; the values below are read either way.
    if (known && loss) {
      if (node.Name == "executable") {
        noteUnreadAttributes(loss, node, {"name", "path"});
      } else {
        noteUnreadAttributes(loss, node, {"value"});
      }
      noteUnreadText(loss, node);
      // Extensions may repeat; a second node of any other known name is noted because its value
      // replaces the earlier one.
      if (node.Name != "extension") {
        if (std::find(single.begin(), single.end(), node.Name) != single.end())
          noteXmlLoss(loss, node, "second <" + node.Name + "> of one program");
        single.push_back(node.Name);
      }
    }
    if (node.Name == "executable") {
      if (const std::string* v = attrValue(node, "name", buffer)) entry->fExeFileName = *v;
      if (const std::string* v = attrValue(node, "path", buffer)) entry->setExePath(*v);
    } else if (node.Name == "workdirectory") {
      if (const std::string* v = attrValue(node, "value", buffer)) entry->fWorkDir = *v;
    } else if (node.Name == "extension") {
      if (const std::string* v = attrValue(node, "value", buffer)) entry->fExtensions.push_back(*v);
    } else if (node.Name == "command-line") {
      if (const std::string* v = attrValue(node, "value", buffer)) entry->fBefehlsZeile = *v;
    } else if (node.Name == "envvar") {
      if (const std::string* v = attrValue(node, "value", buffer)) entry->fPathEnvVar = *v;
    } else {
      // The first node with another name ends the entry and leaves i on that node.
      break;
    }
  }
  // On the last node read; one past the program node when it is the last.
  tagNum = i < count ? i - 1 : (i - 1 == tagNum ? count : i - 1);
  return entry;
}

}  // namespace catalog
