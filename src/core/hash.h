// The 32-bit name hash that keys archive entries, texts, speech lines, objects,
// scripts, script functions and script globals: h = h * 131 + c for each byte c
// taken as a signed char, wrapping at 32 bits. Null and "" give 0.
#pragma once

#include <cstdint>

uint32_t kz8_hash(const char* name);
