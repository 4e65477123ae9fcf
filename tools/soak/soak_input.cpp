// The soak's input log: one event a line, "frame verb args", written as the
// player gives the input (flushed at once, so a crash keeps it) and read back
// by --replay. Lines starting with '#' are notes.
#include <fstream>
#include <sstream>

#include "soak.h"

namespace {

bool isPointVerb(const std::string& verb) { return verb == "move" || verb == "press" || verb == "release"; }
bool isNumberVerb(const std::string& verb) {
  return verb == "keydown" || verb == "keyup" || verb == "save" || verb == "restore" || verb == "segment";
}

}  // namespace

std::string kz8_soak_format(const SoakEvent& event) {
  std::ostringstream line;
  line << event.frame << ' ' << event.verb;
  if (isPointVerb(event.verb)) line << ' ' << event.a << ' ' << event.b;
  if (event.verb == "press" || event.verb == "release") line << ' ' << event.button;
  if (isNumberVerb(event.verb)) line << ' ' << event.a;
  if (event.verb == "scene") line << ' ' << event.name;
  return line.str();
}

bool kz8_soak_parse(const std::string& line, SoakEvent* event) {
  if (line.empty() || line[0] == '#') return false;
  std::istringstream in(line);
  SoakEvent parsed;
  if (!(in >> parsed.frame >> parsed.verb)) return false;
  if (isPointVerb(parsed.verb)) {
    if (!(in >> parsed.a >> parsed.b)) return false;
    if (parsed.verb != "move") {
      if (!(in >> parsed.button) || (parsed.button != 'L' && parsed.button != 'R')) return false;
    }
  } else if (isNumberVerb(parsed.verb)) {
    if (!(in >> parsed.a)) return false;
  } else if (parsed.verb == "scene") {
    if (!(in >> parsed.name)) return false;
  } else if (parsed.verb != "altreturn" && parsed.verb != "end") {
    return false;
  }
  *event = parsed;
  return true;
}

std::vector<SoakEvent> kz8_soak_read_log(const char* path) {
  std::vector<SoakEvent> events;
  std::ifstream in(path);
  std::string line;
  SoakEvent event;
  while (std::getline(in, line))
    if (kz8_soak_parse(line, &event)) events.push_back(event);
  return events;
}
