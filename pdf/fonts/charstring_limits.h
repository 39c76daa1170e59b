#pragma once
// Bounds shared by the charstring interpreters, so that no font program can
// make one glyph recurse without end or run unbounded work.

#include <cstdint>

namespace pdf {

// Nested subroutine calls a Type 2 glyph may make (the format's own limit).
inline constexpr int kCharstringMaxSubrDepth = 10;
// Interpretations of a Type 1 glyph running at once: the glyph itself and
// up to 18 nested levels of subroutines and accent components.
inline constexpr int kType1CharstringMaxNesting = 19;
// Accented glyphs (seac) may be built from plain glyphs only: a component
// that is itself accented draws without its accent.
inline constexpr int kCharstringMaxSeacDepth = 1;
// Work per glyph: every number and operator read, every argument written and
// every eight bytes decrypted count one; the interpretation ends when the
// budget is spent. A charstring of 64 KiB fits it with room to spare.
inline constexpr int64_t kCharstringWorkBudget = 1 << 17;

}  // namespace pdf
