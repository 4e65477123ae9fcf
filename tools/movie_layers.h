// kz8-data movie's recipe input: a readable description of timed picture
// layers (fills, gradients, shapes, stars, text in a baked bitmap font) with
// pans, dissolves and fades, and the sound bed, drawn frame by frame into the
// Y'CbCr planes the Theora encoder takes. The format is in the usage text of
// `kz8-data movie --help` and in movie_layers.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MovieLayer;
struct MovieFont;

struct MovieRecipe {
  int width = 0, height = 0;  // the coded frame, also the picture
  int fps = 15;
  double seconds = 0.0;
  std::string sound;                                // the sound bed's description or WAV file, "" for none
  std::vector<std::shared_ptr<MovieLayer>> layers;  // drawn in order
  std::vector<std::shared_ptr<MovieFont>> fonts;
  int frameCount() const;
};

// Reads a recipe; fonts are looked for in fontDir ("" = the recipe's folder),
// the sound bed beside the recipe. False with a message naming the line.
bool movie_recipe_read(const std::string& path, const std::string& fontDir, MovieRecipe* out, std::string* error);

// Draws frame index into the 4:2:0 planes (Y at width x height, Cb and Cr at
// half size each way), studio range.
void movie_recipe_frame(const MovieRecipe& recipe, int index, std::vector<uint8_t>* planes);
