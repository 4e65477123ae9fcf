// Character recipes of `kz8-data megaset`: the figure, its named poses, and
// the packs to write with their sequences (key poses or PNG folders, events).
// The format is documented in the command's --help (megaset_tool.cpp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "puppet.h"

namespace megaset {

struct Key {
  float frame = 0;
  puppet::Pose pose;
  bool ease = false;  // smoothstep on the way to this key
};

struct Sequence {
  std::string name;
  int frames = 0;
  std::vector<Key> keys;
  std::vector<std::pair<int, int>> events;  // frame, id
  std::string pngFolder;                    // frames from PNGs instead of the figure
  float originX = 0, originY = 0;           // the PNGs' pixel at the drawing position
  std::string where;                        // "recipe:line" for messages
};

// A talking head: one expression, its frames drawn with the face of the
// expression's pose and the mouth of each frame (mouthPose).
struct TalkHead {
  std::string name;  // the expression the engine asks for ("normal", "happy", ...)
  int frames = 0;    // 7 or 10 for the engine; other counts are written for --check to refuse
  puppet::Pose pose;
  std::string where;
};

struct Pack {
  std::string name;
  bool perDirection = false;
  int version = 5;
  float scale = 1.0f;
  int flags = 0;
  int bodyW = -1, bodyH = -1, headW = -1, headH = -1;  // -1: the largest frame's
  std::vector<Sequence> sequences;
  std::string where;
  // The talking set, carried by the entries of the sequences named in talkOn:
  // bodies drawn without the head, with a head-anchor table, and heads.
  std::vector<std::string> talkOn;
  std::vector<Sequence> talkBodies;
  std::vector<TalkHead> talkHeads;
};

struct Recipe {
  bool hasFigure = false;
  puppet::Figure figure;
  std::map<std::string, puppet::Pose> poses;
  std::map<std::string, int> events;
  std::vector<Pack> packs;
};

struct RecipeError {
  std::string text;
};

// Reads the recipe and the files it includes; throws RecipeError naming the
// file and line.
Recipe readRecipe(const std::string& path);

// The pose of a frame of a sequence: between the keys around it (before the
// first key the first, after the last the last).
puppet::Pose poseAt(const Sequence& sequence, int frame);

// The pose of a head frame: the expression's face with the frame's mouth, by
// the engine's two head layouts. 7 frames: 0 closed (rest), 1 to 3 small
// openings, 4 and 5 wide, 6 a smile (fixed). 10 frames: 7 closed (rest),
// 3, 4, 5 and 8 wide, 0, 2, 6 and 9 small, 1 a smile (fixed).
puppet::Pose mouthPose(const TalkHead& head, int frame);

}  // namespace megaset
