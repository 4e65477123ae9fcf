// A check that libvorbis can set its decoder up for every Vorbis stream of an
// Ogg file, made on fresh decoder state before vorbisfile sees the file.
//
// vorbisfile sets a stream's decoder up only when it first decodes. When that
// fails (a setup header that parses, with codebooks the decoder refuses), the
// failure leaves half-built tables behind, and the next read or seek sets the
// decoder up again from them and decodes with a cleared codebook (a division by
// zero inside libvorbis). So a file whose headers no decoder can be set up for
// is refused before vorbisfile opens it.
#pragma once

#include <cstddef>

// False when a Vorbis stream's three headers are all present and parse but the
// decoder cannot be set up with them. Anything else (not Ogg, no Vorbis,
// headers cut short or refused) is left to vorbisfile, which refuses it itself.
bool kz8_vorbis_decoders_can_start(const unsigned char* bytes, size_t size);
