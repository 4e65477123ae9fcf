// kz8-data texture: writes an "RTEX" texture file from a PNG.
#include "system/texture_file.h"
#include "tool.h"
#include "tool_io.h"

namespace {

int runTexture(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("texture takes IN.png and OUT.tex (see --help)");
  ToolImage image;
  std::string error;
  if (!tool_read_png(args[0], &image, &error)) return tool_fail("texture: " + args[0] + ": " + error);
  if (image.channels != 3 && image.channels != 4)
    return tool_fail("texture: " + args[0] + ": needs 3 or 4 channels");

  const size_t unpacked = static_cast<size_t>(image.width) * image.height * image.channels;
  if (image.pixels.size() != unpacked) return tool_fail("texture: " + args[0] + ": pixel data does not match its size");
  Bytes packed = tool_zlib_compress(image.pixels.data(), image.pixels.size());

  Bytes out;
  put_bytes(out, TEXTURE_FILE_MAGIC, sizeof(TEXTURE_FILE_MAGIC));
  put_u32(out, static_cast<uint32_t>(image.channels));
  put_u32(out, static_cast<uint32_t>(image.width));
  put_u32(out, static_cast<uint32_t>(image.height));
  put_u32(out, static_cast<uint32_t>(unpacked));
  put_u32(out, static_cast<uint32_t>(packed.size()));
  put_bytes(out, packed.data(), packed.size());
  if (!tool_write_file(args[1], out)) return tool_fail("texture: cannot write " + args[1]);
  return 0;
}

}  // namespace

KZ8DATA_COMMAND(texture, "texture", "write an RTEX texture (.tex) from a PNG",
                "usage: kz8-data texture IN.png OUT.tex\n"
                "Writes the PNG's pixels as an RTEX file: RGB when the PNG has no alpha, else\n"
                "RGBA (grey images are widened to RGB or RGBA), rows top first, zlib-packed.\n",
                runTexture);
