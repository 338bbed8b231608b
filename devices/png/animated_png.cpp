#include "devices/png/animated_png.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "devices/png/indexed_rows.h"
#include "devices/png/png_chunks.h"

namespace dampplot {
namespace {

constexpr std::uint32_t kPlayedOnce = 1;
// A frame's rectangle stays as it is for the next one, and its pixels replace the rectangle's.
constexpr char kDisposeNone = 0;
constexpr char kBlendSource = 0;
constexpr std::uint16_t kLargestDelayPart = 65535;

DirtyRect Clipped(const DirtyRect& area) {
  if (area.Empty()) return area;
  const DirtyRect clipped{std::max(area.x0, 0), std::max(area.y0, 0),
                          std::min(area.x1, kScreenWidth - 1),
                          std::min(area.y1, kScreenHeight - 1)};
  return clipped.Empty() ? DirtyRect::NoChange() : clipped;
}

std::size_t Offset(int x, int y) {
  return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
}

void CopyArea(const Framebuffer& from, const DirtyRect& area, Framebuffer& to) {
  const auto width = static_cast<std::size_t>(area.x1 - area.x0 + 1);
  for (int y = area.y0; y <= area.y1; ++y) {
    std::memcpy(to.pixels.data() + Offset(area.x0, y), from.pixels.data() + Offset(area.x0, y),
                width);
  }
}

// The smallest rectangle of `area` that holds every pixel where `a` and `b` differ.
DirtyRect Differences(const Framebuffer& a, const Framebuffer& b, const DirtyRect& area) {
  DirtyRect box = DirtyRect::NoChange();
  for (int y = area.y0; y <= area.y1; ++y) {
    for (int x = area.x0; x <= area.x1; ++x) {
      if (a.At(x, y) != b.At(x, y)) box.Add(x, y);
    }
  }
  return box;
}

std::string CompressedArea(const Framebuffer& frame, const DirtyRect& box, int scale) {
  return CompressedIndexedRows(frame.pixels.data() + Offset(box.x0, box.y0), box.x1 - box.x0 + 1,
                               box.y1 - box.y0 + 1, kScreenWidth, scale, kPngFileLevel);
}

// A delay as the fraction of a second APNG takes: milliseconds while they fit, else coarser.
void AppendDelay(std::string& out, std::int64_t milliseconds) {
  std::int64_t parts = std::max<std::int64_t>(milliseconds, 0);
  std::uint16_t per_second = 1000;
  while (parts > kLargestDelayPart && per_second > 1) {
    parts = (parts + 5) / 10;
    per_second = static_cast<std::uint16_t>(per_second / 10);
  }
  AppendBigEndian16(out,
                    static_cast<std::uint16_t>(std::min<std::int64_t>(parts, kLargestDelayPart)));
  AppendBigEndian16(out, per_second);
}

}  // namespace

AnimatedPng::AnimatedPng(int scale) : scale_(std::clamp(scale, 1, kMaxPngScale)) {}

void AnimatedPng::Show(const Framebuffer& frame, const DirtyRect& area, Clock::time_point time) {
  const DirtyRect changed = Clipped(area);
  if (changed.Empty()) return;
  if (!animation_start_) animation_start_ = time;
  if (!held_.Empty() && time - held_start_ >= kShortestAnimationFrame) MakeFrame();
  if (held_.Empty()) held_start_ = time;
  held_.Add(changed);
  CopyArea(frame, changed, shown_);
}

void AnimatedPng::MakeFrame() {
  if (held_.Empty()) return;
  // The first frame is drawn on a canvas that starts transparent: it covers the picture whole.
  const DirtyRect box = last_frame_ ? Differences(shown_, displayed_, held_) : DirtyRect::Whole();
  held_ = DirtyRect::NoChange();
  if (box.Empty() || failed_) return;  // nothing a viewer would see: the last frame goes on

  Frame frame{held_start_, {}, CompressedArea(shown_, box, scale_)};
  if (frame.data.empty()) {
    failed_ = true;
    return;
  }
  for (const int value : {box.x1 - box.x0 + 1, box.y1 - box.y0 + 1, box.x0, box.y0}) {
    AppendBigEndian32(frame.place, static_cast<std::uint32_t>(value * scale_));
  }
  if (last_frame_) WriteFrame(*last_frame_, frame.start);
  last_frame_ = std::move(frame);
  CopyArea(shown_, box, displayed_);
}

void AnimatedPng::WriteFrame(const Frame& frame, Clock::time_point end) {
  // Each moment rounded to the millisecond from the start, so that rounding never adds up.
  const auto rounded = [this](Clock::time_point t) {
    return std::chrono::round<std::chrono::milliseconds>(t - *animation_start_).count();
  };
  std::string control;
  AppendBigEndian32(control, sequence_++);
  control += frame.place;
  AppendDelay(control, rounded(end) - rounded(frame.start));
  control += {kDisposeNone, kBlendSource};
  AppendPngChunk(frames_, "fcTL", control);
  std::string data;
  AppendBigEndian32(data, sequence_++);
  data += frame.data;
  AppendPngChunk(frames_, "fdAT", data);
  ++frame_count_;
}

std::string AnimatedPng::Finish(const Framebuffer& still, Clock::time_point end,
                                const std::vector<PngText>& texts) {
  try {
    MakeFrame();
    if (!last_frame_ || failed_) return {};
    WriteFrame(*last_frame_, std::max(end, last_frame_->start));
    last_frame_.reset();
    const std::string still_rows = CompressedArea(still, DirtyRect::Whole(), scale_);
    if (still_rows.empty()) return {};

    PngFile file;
    file.IndexedHeader(static_cast<std::uint32_t>(kScreenWidth * scale_),
                       static_cast<std::uint32_t>(kScreenHeight * scale_));
    std::string control;
    AppendBigEndian32(control, static_cast<std::uint32_t>(frame_count_));
    AppendBigEndian32(control, kPlayedOnce);
    file.Chunk("acTL", control);
    for (const PngText& text : texts) file.Text(text.keyword, text.text);
    // The still comes before the first frame's control chunk: it is no part of the animation.
    file.ImageData(still_rows);
    file.Chunks(frames_);
    file.End();
    return file.TakeBytes();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace dampplot
