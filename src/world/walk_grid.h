// Reading a walk grid file ("grid.xml", root "grid") into a Router: every child
// element of the first "grid" element blocks the cell named by its integer
// attributes "x" (column) and "y" (row). The location's "router" element reads
// its grid through kz8_read_grid_file; the data tool parses files from disk.
#pragma once

#include <cstddef>

class Router;

// The grid file at path in the archives; false (nothing changes) when there is
// no such file.
bool kz8_read_grid_file(Router& router, const char* path);

// The same from bytes already read: exactly size bytes, no terminator needed.
// name is used in error messages.
void kz8_parse_grid(Router& router, const char* bytes, size_t size, const char* name);
