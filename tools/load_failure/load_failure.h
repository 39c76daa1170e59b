#pragma once
// Why the engine could not load a file, in a few words for people, for the
// command-line tools: each reports a failed load on standard error as
// "PROGRAM: FILE: reason".

#include <cstdint>
#include <string>

namespace tools {

// The reason for the facade's error code Error (kErrorFile or
// kErrorPassword) after loading File failed.
std::string LoadFailureReason(const std::string& File, int32_t Error);

// Writes "Program: File: reason" and a line end to standard error.
void ReportLoadFailure(const char* Program, const std::string& File, int32_t Error);

}  // namespace tools
