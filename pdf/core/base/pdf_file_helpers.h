#pragma once
// File helpers of the PDF engine on UTF-16 file names.
//
// File names are UTF-16 in the engine's interfaces and UTF-8 on the file
// system; folders are separated by "/" (a "\" counts as a separator too, for
// names that come from elsewhere).

#include <string>
#include <string_view>

namespace pdf {

// The UTF-8 form of a UTF-16 file name (unpaired surrogates become U+FFFD).
std::string NativeFileName(std::u16string_view FileName);

// True when FileName names an existing entry that is not a folder. Unlike a
// directory search, no wildcards are expanded.
bool WideFileExists(std::u16string_view FileName);

// Deletes the file; true on success.
bool WideDeleteFile(std::u16string_view FileName);

// The text after the last separator; the whole name when it has none.
std::u16string WideExtractFileName(std::u16string_view FileName);

// The text up to and including the last separator; empty when there is none.
std::u16string WideExtractFilePath(std::u16string_view FileName);

// The folder for temporary files ($TMPDIR, else /tmp), ending in "/".
std::u16string GetTempFolder();

}  // namespace pdf
