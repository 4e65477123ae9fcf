// The table of calls from objects into higher subsystems (object_seams.h).
#include "world/object_seams.h"

ObjectSeams& kz8_object_seams() {
  static ObjectSeams s_seams;
  return s_seams;
}
