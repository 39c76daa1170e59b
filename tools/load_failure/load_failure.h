#pragma once
// What went wrong, in a few words for people, for the command-line tools:
// each reports a failed load on standard error as "PROGRAM: FILE: reason",
// and memory running out as "PROGRAM: out of memory".

#include <cstdint>
#include <functional>
#include <string>

namespace tools {

// The reason for the facade's error code Error (kErrorFile or
// kErrorPassword) after loading File failed. Reads at most a block of the
// file at a time, whatever its size.
std::string LoadFailureReason(const std::string& File, int32_t Error);

// Writes "Program: File: reason" and a line end to standard error.
void ReportLoadFailure(const char* Program, const std::string& File, int32_t Error);

// Runs Main and returns its exit status; when memory runs out anywhere in
// it, writes "Program: out of memory" to standard error and returns 1.
int RunReportingOutOfMemory(const char* Program, const std::function<int()>& Main);

}  // namespace tools
