// kz8-data movie's reading side: `kz8-data movie --info FILE` describes a
// movie as the engine's video library reads it (coded size and picture, frame
// rate, frames, duration, the sound's format).
#pragma once

#include <string>

// Prints the description on standard output; 1 with a message when the file
// cannot be read or its streams are damaged.
int movie_info(const std::string& path);
