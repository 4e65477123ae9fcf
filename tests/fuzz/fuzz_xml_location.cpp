// Fuzzing target: a location description ("locations/<location>/<location>.xml"),
// loaded as a location change loads it, in a game with empty scripts. Each
// object it names gets an empty definition (the definitions have their own
// target), each global and sound event it names is defined, and each layer it
// names has a picture, so the load goes on past them.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "world/location.h"
#include "world_support.h"

namespace {

const uint8_t EMPTY_DEFINITION[] = "<object-definition/>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    std::vector<std::string> definitions, layers;
    for (const std::string& object : kz8fuzz::namesBetween(data, size, "<object>", "</object>"))
      definitions.push_back("locations/fuzz/" + object + ".xml");
    std::vector<std::string> graphics =
        kz8fuzz::namesBetween(data, size, "<graphics-location>", "</graphics-location>", 1);
    std::string folder = "graphics/1280x720/location/" + (graphics.empty() ? std::string("fuzz") : graphics[0]) + "/";
    for (const std::string& layer : kz8fuzz::namesBetween(data, size, "<background>", "</background>"))
      layers.push_back(folder + layer + ".tex");
    for (const std::string& layer : kz8fuzz::namesBetween(data, size, "<foreground>", "</foreground>"))
      layers.push_back(folder + layer + ".tex");

    std::string events = "<events>";
    int id = 1;
    for (const std::string& name : kz8fuzz::namesBetween(data, size, "event=\"", "\""))
      if (name.find_first_of("\"<&") == std::string::npos)
        events += "<event name=\"" + name + "\" ID=\"" + std::to_string(id++) + "\"/>";
    events += "</events>";

    // Made once the paths are complete: the resources point into them.
    std::vector<kz8fuzz::Resource> resources = {
        {"locations/fuzz/fuzz.xml", data, size},
        {"globals/events.xml", reinterpret_cast<const uint8_t*>(events.data()), events.size()}};
    for (const std::string& path : definitions)
      resources.push_back({path.c_str(), EMPTY_DEFINITION, sizeof(EMPTY_DEFINITION) - 1});
    const std::vector<uint8_t>& picture = kz8fuzz::standInPicture();
    for (const std::string& path : layers) resources.push_back({path.c_str(), picture.data(), picture.size()});
    kz8fuzz::startWorld(resources, kz8fuzz::namesBetween(data, size, "global=\"", "\""),
                        kz8fuzz::namesBetween(data, size, "script>", "</"));
    kz8fuzz::enterFuzzLocation();
  });
}
