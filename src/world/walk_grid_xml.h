// Writing walk grid files ("grid.xml"): the one writer of the format, used by
// the grid editor's save and by the data tool's "grid" command. It takes plain
// cell flags rather than a Router, so the tool can write a grid that no
// location has set up. The reader (walk_grid.h) shares only the element names
// in router.h with it, so a round trip catches either side misreading them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WalkGridCells {
  int columns = 0;
  int rows = 0;
  std::vector<uint8_t> blocked;  // rows x columns flags, row by row; non-zero blocks the cell
};

// The file's text: the XML declaration and root "grid" with one "block"
// element per blocked cell, row by row, left to right, indented as TinyXML
// prints a document.
std::string kz8_grid_file_text(const WalkGridCells& grid);
