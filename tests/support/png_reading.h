// Pictures read back as palette indices, for the tests: files that dampplot-png or the tests
// wrote, and screenshots of the window.
#pragma once

#include <optional>
#include <string>

#include "devices/png/png_image.h"
#include "platform/graphics/framebuffer.h"

namespace dampplot {

// Reads a PNG of any form whose colours are all colours of the standard palette.
std::optional<IndexedImage> ReadIndexedPng(const std::string& path, std::string* error = nullptr);

// The framebuffer a picture shows: one of 640x480, or of a whole multiple of that size with
// one colour in every block.
std::optional<Framebuffer> FramebufferFromImage(const IndexedImage& image,
                                                std::string* error = nullptr);
bool ReadFramebufferPng(const std::string& path, Framebuffer& frame, std::string* error = nullptr);

}  // namespace dampplot
