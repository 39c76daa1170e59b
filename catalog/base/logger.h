// The program's diagnostic log. Without a file name every message becomes one
// line of an in-memory list (the way the program uses it); with a file name,
// messages of the levels inside the written window are appended to that file
// as formatted lines instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catalog {

enum class TLoggerLevel { llHintEntry, llWarningEntry, llErrorEntry, llNoLogEntry };

class TLogger {
 public:
  TLogger() = default;

  // AddLoggerEntry(llHintEntry, HintMsg).
  void AddHint(std::string_view HintMsg);
  // Appends LogMsg unchanged to logMessages when no file name is set or the
  // level lies outside MinWrittenLevel..MaxWrittenLevel; otherwise appends a
  // line "<Level>;[<User>;]dd.mm.yyyy HH:MM:SS:zzz;<LogMsg>" CR LF to the file
  // (a new file starts with a UTF-8 byte-order mark). A file write is tried
  // up to six times; writeSuccess tells whether it succeeded, and a message
  // that could not be written is lost. Never throws.
  void AddLoggerEntry(TLoggerLevel Level, std::string_view LogMsg);

  const std::string& FileName() const { return fFileName; }
  void setFileName(std::string_view name) { fFileName = name; }
  // The folder of the log file, with a trailing "/"; the stored form ("|"
  // for ":") is accepted.
  const std::string& filePath() const { return fFilePath; }
  void setFilePath(std::string_view path);

  TLoggerLevel MaxWrittenLevel() const { return fMaxWrittenLevel; }
  void setMaxWrittenLevel(TLoggerLevel level) { fMaxWrittenLevel = level; }
  TLoggerLevel MinWrittenLevel() const { return fMinWrittenLevel; }
  void setMinWrittenLevel(TLoggerLevel level) { fMinWrittenLevel = level; }
  const std::string& User() const { return fUser; }
  void setUser(std::string_view user) { fUser = user; }

  bool writeSuccess() const { return fWriteSuccess; }
  const std::vector<std::string>& logMessages() const { return fLogMessages; }

 private:
  bool appendToFile(const std::string& line);

  std::string fFileName;
  std::string fFilePath;
  TLoggerLevel fMaxWrittenLevel = TLoggerLevel::llHintEntry;
  TLoggerLevel fMinWrittenLevel = TLoggerLevel::llHintEntry;
  std::string fUser;
  bool fWriteSuccess = false;
  std::vector<std::string> fLogMessages;
};

}  // namespace catalog
