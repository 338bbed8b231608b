// The program's icon: the plot of a run, its frame with the axes and the curves, shrunk to a
// square picture of the palette's colours.
#pragma once

#include <string>

#include "devices/png/png_image.h"
#include "platform/graphics/framebuffer.h"

namespace dampplot {

inline constexpr int kIconSize = 128;
inline constexpr int kMaxIcoSize = 256;

// The frame of the plot screen in `frame`, shrunk to kIconSize x kIconSize on black. Each icon
// pixel shows one block of screen pixels; a line one pixel wide survives because a block takes
// the colour drawn last on the plot screen (curves over axes over the frame over black).
IndexedImage PlotIcon(const Framebuffer& frame);

// `image` with each pixel a `scale` x `scale` block.
IndexedImage Enlarged(const IndexedImage& image, int scale);

// An icon file (.ico, the favicon a browser asks a site for unbidden) holding `png`, the PNG of a
// square picture `size` pixels wide (1..kMaxIcoSize), as its one image.
std::string IcoHoldingPng(const std::string& png, int size);

}  // namespace dampplot
