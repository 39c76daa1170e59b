#pragma once
// Unicode text of the PDF engine: PDF text strings (PDFDocEncoding or UTF-16
// with a byte-order mark) and the UTF-8/UTF-16 converters.
//
// Every function may be called from any thread.

#include <string>
#include <string_view>

namespace pdf {

// Decodes a PDF text string: FE FF mark big-endian UTF-16 (invalid units
// become U+FFFD), FF FE mark little-endian units as they are, otherwise
// PDFDocEncoding.
std::u16string PDFTextToWide(std::string_view S);

// UTF-8 to UTF-16 with malformed sequences as U+FFFD, a leading byte-order
// mark dropped.
std::u16string UTF8ToWide(std::string_view S);
// UTF-16 (after StripWideLengthMarker) to UTF-8: pairs combined, U+FFFD for
// unpaired surrogates and forbidden code points, a leading U+FEFF dropped.
std::string WideToUTF8(std::u16string_view S);

// The converters behind them. Options:
//   SourceForm (UTF-16 input): 0 none (false), 1 LE pairs combined, 2 BE
//     pairs combined, 3 LE unit by unit, other BE unit by unit.
//   TargetForm (UTF-16 output): 0 none (false), 1 LE up to U+10FFFF, 2 BE up
//     to U+10FFFF, 3 LE up to U+FFFF, 4 BE up to U+FFFF, other accepts none.
//     Big-endian output units hold their bytes swapped.
//   BOMMode: 1 drop a U+FEFF that would be written first; 2 begin the output
//     with a byte-order mark; other nothing special.
//   ErrorMode (invalid character): 0 stop, false, output cut back to the
//     byte-order mark; 1 stop, false, output kept; 2 skip; 3 write U+FFFD;
//     other write it unchanged.
//   Stop: non-zero produces nothing (but a requested mark) and gives false.
// Invalid: ill-formed input, a code point above the target's limit, a
// surrogate, a noncharacter, and U+FFFD itself.
bool ConvertUTF8ToUTF16(std::string_view S, std::u16string& Out, int Stop, int ErrorMode, int BOMMode,
                        int TargetForm);
bool ConvertUTF16(std::u16string_view S, std::u16string& Out, int SourceForm, int ErrorMode, int BOMMode,
                  int TargetForm);
bool ConvertUTF16ToUTF8(std::u16string_view S, std::string& Out, int SourceForm, int ErrorMode,
                        int BOMMode, int Stop);

}  // namespace pdf
