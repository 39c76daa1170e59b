/*
 * Decodes LZW streams. Decompress resets the per-call state from the configured width, reads codes
 * through ReadCode and rebuilds the code table as codes arrive. It appends each entry's bytes
 * through Emit, which enforces the cap. The code width grows through SetWidth when the next free
 * entry reaches the change code, and it returns to the initial width on a clear code. The overload
 * taking parameters decodes first and then reverses the predictor with ApplyPredictor.
 */
#include "pdf/core/filters/pdf_lzw.h"

#include <algorithm>

namespace pdf {

void TPDFLZWDecompressor::SetWidth(uint32_t Width) {
  FCodeSize = Width;
  // For example, width 9 gives mask 511 and change code 511, or 510 with early change.
  FBitMask = (1u << Width) - 1;
  FChangeCode = (1u << Width) - (FEarlyChange ? 2u : 1u);
}

void TPDFLZWDecompressor::Reset(std::string_view Input) {
  // With the default 9, the clear code is 256, the end code 257 and the first free entry 258.
  const uint32_t initial = (FInitialCodeSize >= 3 && FInitialCodeSize <= 12) ? FInitialCodeSize : 9;
  FInput = Input;
  FBitPos = 0;
  FInputExhausted = false;
  FOutput.clear();
  FClearCode = 1u << (initial - 1);
  FEOICode = FClearCode + 1;
  FNextCode = FClearCode + 2;
  SetWidth(initial);
  // Entries below 256 are the single bytes; everything else starts empty.
  for (uint32_t code = 0; code < static_cast<uint32_t>(kTableSize); ++code) {
    std::string& entry = FDictionary[code];
    entry.clear();
    // Below the clear code each entry is its own single byte; with a smaller initial width only
    // the codes below the clear code get one.
    if (code < 256 && code < FClearCode) entry.push_back(static_cast<char>(code));
  }
}

uint32_t TPDFLZWDecompressor::ReadCode() {
  // The bit count is kept in 64 bits so it cannot overflow for large inputs.
  const uint64_t totalBits = uint64_t{FInput.size()} * 8;
  // A code that would run past the last bit counts as end of data, and the exhausted flag stays
  // set for the rest of the call.
  if (FInputExhausted || FBitPos + FCodeSize > totalBits) {
    FInputExhausted = true;
    return FEOICode;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(FInput.data());
  uint64_t byte = FBitPos >> 3;
  const unsigned shift = static_cast<unsigned>(FBitPos & 7);
  // Up to 12 bits starting at any bit offset fit in three bytes; bytes past
  // the end of the input count as zeros (never read).
  uint32_t window = 0;
  for (unsigned k = 0; k < 3; ++k, ++byte) {
    const uint32_t b = byte < FInput.size() ? bytes[byte] : 0;
    // foTop puts the first byte in bits 16 to 23 of the window, while foBottom puts it in the
    // lowest bits.
    window |= FFillOrder == TPDFLZWFillOrder::foTop ? b << (16 - 8 * k) : b << (8 * k);
  }
  FBitPos += FCodeSize;
  // For example, with shift 3 and width 9 the window is shifted right by 24-3-9 = 12 to bring the
  // code down.
  if (FFillOrder == TPDFLZWFillOrder::foTop) return (window >> (24 - shift - FCodeSize)) & FBitMask;
  return (window >> shift) & FBitMask;
}

bool TPDFLZWDecompressor::Emit(std::string_view Bytes) {
  // Room is zero once the output has reached the cap, which also guards the subtraction.
  const std::size_t room = FCap > FOutput.size() ? FCap - FOutput.size() : 0;
  if (Bytes.size() <= room) {
    FOutput.append(Bytes);
    return true;
  }
  // As much as fits is kept before the cap is flagged, so the output is exactly Cap bytes long.
  FOutput.append(Bytes.substr(0, room));
  if (FStatus) FStatus->CapExceeded = true;
  return false;
}

std::string TPDFLZWDecompressor::Decompress(std::string_view Input, TPDFFilterStatus* Status, std::size_t Cap) {
  FStatus = Status;
  FCap = Cap;
  Reset(Input);
  // Empty input returns nothing without marking Truncated.
  if (Input.empty()) return {};
  // The starting width is kept so that a clear code can restore it.
  const uint32_t initialWidth = FCodeSize;
  std::string entry;  // scratch for the entry being built

  uint32_t code = ReadCode();
  // One leading clear code is skipped, since the table is already fresh.
  if (code == FClearCode) code = ReadCode();
  bool ok = true;
  if (code != FEOICode) {
    // The first code only outputs its entry; no table entry is added until a second code arrives.
    ok = Emit(FDictionary[code]);
    uint32_t prev = code;
    while (ok) {
      code = ReadCode();
      if (code == FEOICode) break;
      if (code == FClearCode) {
        SetWidth(initialWidth);
        FNextCode = FClearCode + 2;
        code = ReadCode();
        if (code == FEOICode) break;
        ok = Emit(FDictionary[code]);
        prev = code;
        continue;
      }
      const std::string& previous = FDictionary[prev];
      if (code < FNextCode) {
        const std::string& current = FDictionary[code];
        ok = Emit(current);
        // An empty entry adds nothing to the table, but the next free slot still advances below.
        if (!current.empty()) {
          entry.assign(previous);
          entry.push_back(current.front());
          // Swapping moves the built string into the table slot without a copy; the slot's old
          // contents return in entry and are overwritten on the next assign.
          FDictionary[FNextCode].swap(entry);
        }
      } else {
        // The code being defined right now: the previous entry plus its own
        // first byte (the classic KwKwK case).
        entry.clear();
        if (!previous.empty()) {
          entry.assign(previous);
          entry.push_back(previous.front());
        }
        FDictionary[FNextCode].swap(entry);
        ok = Emit(FDictionary[FNextCode]);
      }
      // The width grows right after the change-code entry is added; without early change, adding
      // entry 511 switches to 10-bit codes.
      if (FNextCode == FChangeCode && FCodeSize < 12) SetWidth(FCodeSize + 1);
      // FNextCode stops at 4095, so once the table is full each new entry overwrites that last
      // slot.
      if (FNextCode < static_cast<uint32_t>(kTableSize) - 1) ++FNextCode;
      prev = code;
    }
  }
  // Truncated is set only when decoding ran out of input; stopping at the cap or on an end code
  // read from the input leaves it clear.
  if (ok && FInputExhausted && Status) Status->Truncated = true;
  // The status pointer is not kept past this call.
  FStatus = nullptr;
  std::string result;
  // Swapping hands the output to the caller and leaves FOutput empty for the next call.
  result.swap(FOutput);
  return result;
}

std::string TPDFLZWDecompressor::Decompress(std::string_view Input, const TPDFLZWParms& Parms,
                                            TPDFFilterStatus* Status, std::size_t Cap) {
  std::string decoded = Decompress(Input, Status, Cap);
  // Predictor values below 2 mean no prediction, so the decoded bytes are returned as they are.
  if (Parms.Predictor < 2) return decoded;
  return ApplyPredictor(decoded, Parms, Status, Cap);
}

}  // namespace pdf
