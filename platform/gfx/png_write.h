#pragma once
// Writes 0x00RRGGBB rows as an 8-bit RGB PNG file (host path). False when the
// file cannot be written. Any thread.
#include <cstdint>
#include <string>

bool WritePngRgb(const std::string& hostPath, const uint32_t* xrgb, int width, int height);
