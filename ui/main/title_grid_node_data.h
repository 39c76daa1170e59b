// The row record of the title list. A row has up to 20 cells: in the grid
// one title per cell, in the detail list the five column texts of one title
// (only element 0 of the other fields is used there).
#pragma once

#include <array>

#include <QImage>
#include <QString>

namespace ui {

struct TTitleGridNodeData {
  static constexpr int kMaxCells = 20;

  std::array<QString, kMaxCells> cellTexts;
  std::array<QString, kMaxCells> cellIsbns;
  std::array<QString, kMaxCells> cellStates;
  // The title's thumbnail (installed or not-installed picture); shares the
  // pixels of the window's converted copy, null when the title has none.
  std::array<QImage, kMaxCells> cellThumbs;
  std::array<bool, kMaxCells> cellHot{};
  std::array<bool, kMaxCells> cellSelected{};
  std::array<bool, kMaxCells> cellInstalled{};

  // Empties every cell.
  void clear() { *this = TTitleGridNodeData(); }
  bool anyHot(int cells) const;
  bool anySelected(int cells) const;
};

inline bool TTitleGridNodeData::anyHot(int cells) const {
  for (int i = 0; i < cells && i < kMaxCells; ++i)
    if (cellHot[static_cast<std::size_t>(i)]) return true;
  return false;
}

inline bool TTitleGridNodeData::anySelected(int cells) const {
  for (int i = 0; i < cells && i < kMaxCells; ++i)
    if (cellSelected[static_cast<std::size_t>(i)]) return true;
  return false;
}

}  // namespace ui
