// A recorded glyph outline: moves, lines, quadratic curves and closes in
// glyph space, kept compact (one byte per command, two doubles per point)
// because a rasterizer keeps one per glyph it has drawn. Replay adds the
// outline to a canvas's current path with every point mapped through a
// matrix, as TPDFGenericCanvas::DrawShape does for a recorded shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/canvas/generic_canvas.h"
#include "pdf/canvas/pdf_matrix.h"

namespace pdf {

class TPDFGlyphOutline {
 public:
  enum class TCommand : uint8_t { cMove, cLine, cQuad, cClose };

  void Reserve(size_t Commands, size_t Points) {
    FCommands.reserve(Commands);
    FCoords.reserve(2 * Points);
  }
  void MoveTo(double X, double Y) { Add(TCommand::cMove, X, Y); }
  void LineTo(double X, double Y) { Add(TCommand::cLine, X, Y); }
  void QuadTo(double CX, double CY, double X, double Y) {
    Add(TCommand::cQuad, CX, CY);
    FCoords.push_back(X);
    FCoords.push_back(Y);
  }
  void Close() { FCommands.push_back(TCommand::cClose); }

  size_t CommandCount() const { return FCommands.size(); }
  const std::vector<TCommand>& Commands() const { return FCommands; }
  // The points of the commands in order: one for moves and lines, two
  // (control, end) for quadratic curves, none for closes; x then y.
  const std::vector<double>& Coords() const { return FCoords; }

  // Adds the outline to the canvas's current path, every point through Mat.
  void Replay(TPDFGenericCanvas& Canvas, const TPDFXForm& Mat) const;

 private:
  void Add(TCommand Command, double X, double Y) {
    FCommands.push_back(Command);
    FCoords.push_back(X);
    FCoords.push_back(Y);
  }

  std::vector<TCommand> FCommands;
  std::vector<double> FCoords;
};

}  // namespace pdf
