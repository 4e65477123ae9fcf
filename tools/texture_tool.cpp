// kz8-data texture: writes an "RTEX" texture file from a PNG.
#include "image_rtex.h"
#include "tool.h"
#include "tool_io.h"

namespace {

int runTexture(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("texture takes IN.png and OUT.tex (see --help)");
  ToolImage image;
  std::string error;
  if (!tool_read_png(args[0], &image, &error)) return tool_fail("texture: " + args[0] + ": " + error);
  // tool_read_png converts to RGB or RGBA, and the RTEX writer is only ever given one of these two
  // channel counts.
  if (image.channels != 3 && image.channels != 4)
    return tool_fail("texture: " + args[0] + ": needs 3 or 4 channels");

  // Guards the writer, which reads width*height*channels bytes from the pointer; a 2x2 RGB image
  // needs 12 bytes.
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels)
    return tool_fail("texture: " + args[0] + ": pixel data does not match its size");
  if (!tool_write_rtex(args[1], image.width, image.height, image.channels, image.pixels.data()))
    return tool_fail("texture: cannot write " + args[1]);
  return 0;
}

}  // namespace

KZ8DATA_COMMAND(texture, "texture", "write an RTEX texture (.tex) from a PNG",
                "usage: kz8-data texture IN.png OUT.tex\n"
                "Writes the PNG's pixels as an RTEX file: RGB when the PNG has no alpha, else\n"
                "RGBA (grey images are widened to RGB or RGBA), rows top first, zlib-packed.\n",
                runTexture);
