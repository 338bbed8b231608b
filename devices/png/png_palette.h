// The standard palette as a PLTE chunk's data, and the palette of an animation, which adds one
// fully transparent entry after the 16 colours for what a frame leaves as it was.
#pragma once

#include <cstdint>
#include <string>

namespace dampplot {

// The index of the transparent entry of an animation's palette.
inline constexpr std::uint8_t kTransparentIndex = 16;

// Red, green and blue of each of the 16 colours.
std::string StandardPaletteChunk();
// The 16 colours and the transparent entry (black).
std::string AnimationPaletteChunk();
// The tRNS data of the animation's palette: opaque colours, the last entry transparent.
std::string AnimationTransparencyChunk();

}  // namespace dampplot
