/*
 * Shows the framebuffer in an SDL window and turns the window's events into console keys and
 * breaks. Open starts a video driver, creates the window and an 8-bit copy of the framebuffer, and
 * paints it; Drawn then updates that copy and reports to the pacer, while Present and PresentAll
 * stretch the copy onto the window surface. OnResize computes the geometry and colours the
 * stretching depends on, so it has to run whenever the window surface changes. PumpEvents delivers
 * input, and Close releases everything and may be called repeatedly.
 */
#include "platform/sdl_screen.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/sdl_keys.h"
#include "platform/sdl_window_fd.h"

namespace dampplot {
namespace {

// Room left on the display for the window's frame when choosing the scale.
constexpr int kFrameAllowance = 48;

// Keeps SDL and the libraries below it (X11, Wayland, DRM, D-Bus) from writing to the terminal
// while they start, open or close: their complaints would land amid the console's text.
class QuietStderr {
 public:
  // Flushes first so that text already buffered still reaches the real stderr. Descriptor 2 is
  // redirected when a saved copy exists, as it could not be restored otherwise.
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    // Descriptor 2 is now a duplicate of its own, so this one is no longer needed.
    if (null >= 0) close(null);
  }
  // The flush comes before the restore, so text buffered in the meantime goes to /dev/null too.
  // Nesting works: when Open fails and calls Close, the inner object restores /dev/null and the
  // outer one the terminal.
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Replaces SDL's own log output, which would go to stderr.
void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

// Drivers that show a window a person can see. The invisible ones (offscreen, dummy) are taken
// only when the user names them in SDL_VIDEODRIVER.
bool IsRealDriver(std::string_view name) {
  return name == "x11" || name == "wayland" || name == "kmsdrm";
}

// Looks for `name` in a comma-separated list, ignoring case. For "X11,offscreen" and "offscreen",
// the first piece fails, 3 + 1 characters are dropped, and the rest matches. The pieces are copied
// to strings because SDL_strcasecmp needs a terminating zero, which a string_view does not
// promise.
bool ListsDriver(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (SDL_strcasecmp(std::string(list.substr(0, comma)).c_str(), std::string(name).c_str()) ==
        0) {
      return true;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

SdlScreen::~SdlScreen() {
  Close();
}

bool SdlScreen::StartVideo() {
  SDL_LogSetOutputFunction(DiscardLog, nullptr);
  // The console owns SIGINT and SIGTERM; SDL must not turn them into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Inhibiting the screen saver would reach for D-Bus for nothing.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* name = SDL_GetCurrentVideoDriver();
    // An invisible driver counts when the user's list names it; if SDL settled on another one, the
    // start is undone and reported as a failure.
    if (name != nullptr && (IsRealDriver(name) || ListsDriver(asked, name))) return true;
    SDL_Quit();
    return false;
  }
  // Left alone, SDL falls back to its invisible offscreen driver when no display answers; so
  // try each real driver in SDL's own order.
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (name == nullptr || !IsRealDriver(name)) continue;
    // SDL reads this hint while starting video, so it is set before the call and reset straight
    // after, whether or not the driver started.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started) return true;
  }
  SDL_Quit();
  return false;
}

// On false, the window or frame surface may already exist; Open then calls Close to release them.
bool SdlScreen::CreateWindow(const std::string& title) {
  SDL_Rect usable;
  scale_ = 1;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // The largest whole scale that fits, but at least 1. A usable area of 1920x1080 gives min(1920
    // / 640, (1080 - 48) / 480) = min(3, 2) = 2, a window of 1280x960.
    scale_ = std::max(
        1, std::min(usable.w / kScreenWidth, (usable.h - kFrameAllowance) / kScreenHeight));
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale_, kScreenHeight * scale_, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);

  // One palette index a byte, like the framebuffer, so Drawn can copy rows unchanged. The palette
  // set below serves SDL's own blits.
  frame_surface_ =
      SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 8, SDL_PIXELFORMAT_INDEX8);
  if (frame_surface_ == nullptr) return false;
  SDL_Color colors[16];
  for (int i = 0; i < 16; ++i) {
    colors[i] = {kStandardPalette[i].r, kStandardPalette[i].g, kStandardPalette[i].b, 255};
  }
  SDL_SetPaletteColors(frame_surface_->format->palette, colors, 0, 16);
  SDL_FillRect(frame_surface_, nullptr, 0);

  // Fetches the window surface and fills in the geometry and colours that the first PresentAll
  // needs.
  OnResize();
  if (window_surface_ == nullptr) return false;
  // Characters reach PumpEvents as SDL_TEXTINPUT events, which SDL sends while text input is on.
  SDL_StartTextInput();
  event_fd_ = SdlWindowEventFd(window_);
  return true;
}

bool SdlScreen::Open(const std::string& title, KeySink& keys) {
  keys_ = &keys;
  if (window_ != nullptr) return true;
  QuietStderr quiet;
  if (!StartVideo()) return false;
  // Where the driver has a framebuffer of its own (X11's shared memory image), use it plainly:
  // no renderer, no OpenGL, no threads. Wayland and KMS/DRM have none and need SDL's renderer.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  // Decided before CreateWindow, because the first request for the window surface is made in
  // there.
  if (driver == "x11" || driver == "offscreen" || driver == "dummy") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else {
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
  if (!CreateWindow(title)) {
    Close();
    return false;
  }
  pacer_.Start(keys);
  last_key_was_repeat_ = false;
  PresentAll();
  return true;
}

void SdlScreen::Close() {
  // Nothing was started or it is already closed, so the destructor can call this after an explicit
  // Close.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && window_ == nullptr) return;
  QuietStderr quiet;
  if (frame_surface_ != nullptr) SDL_FreeSurface(frame_surface_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  frame_surface_ = nullptr;
  // The window owned this surface and SDL freed it along with the window, so the pointer is just
  // dropped.
  window_surface_ = nullptr;
  window_ = nullptr;
  keys_ = nullptr;
  event_fd_ = -1;
  SDL_Quit();
}

WindowEvents* SdlScreen::Events() {
  return window_ != nullptr ? this : nullptr;
}
int SdlScreen::EventFd() const {
  return event_fd_;
}

std::string SdlScreen::DriverName() const {
  const char* name = window_ != nullptr ? SDL_GetCurrentVideoDriver() : nullptr;
  return name != nullptr ? name : "";
}

// Resizing invalidates the old window surface, so it is fetched again before anything is drawn.
// With none to be had, the pointer stays null, and Present and PresentAll do nothing.
void SdlScreen::OnResize() {
  window_surface_ = SDL_GetWindowSurface(window_);
  if (window_surface_ == nullptr) return;
  const int w = window_surface_->w;
  const int h = window_surface_->h;
  // The largest 4:3 area that fits, centred.
  if (w * kScreenHeight >= h * kScreenWidth) {
    content_h_ = h;
    content_w_ = h * kScreenWidth / kScreenHeight;
  } else {
    content_w_ = w;
    content_h_ = w * kScreenHeight / kScreenWidth;
  }
  content_x_ = (w - content_w_) / 2;
  content_y_ = (h - content_h_) / 2;
  source_column_.resize(static_cast<std::size_t>(content_w_));
  // The framebuffer column for each window column, worked out once here instead of per pixel: at
  // 800 wide, column 6 shows 6 * 640 / 800 = 4.
  for (int dx = 0; dx < content_w_; ++dx) {
    source_column_[static_cast<std::size_t>(dx)] = dx * kScreenWidth / content_w_;
  }
  // Colours already in the window's pixel format, so stretching can store them directly; the
  // format belongs to the surface just fetched.
  for (int i = 0; i < 16; ++i) {
    window_colors_[i] = SDL_MapRGB(window_surface_->format, kStandardPalette[i].r,
                                   kStandardPalette[i].g, kStandardPalette[i].b);
  }
}

void SdlScreen::StretchToWindow(const DirtyRect& area) {
  SDL_Rect src{area.x0, area.y0, area.x1 - area.x0 + 1, area.y1 - area.y0 + 1};
  // At original size SDL's blit does the job, converting through the frame surface's palette.
  if (content_w_ == kScreenWidth && content_h_ == kScreenHeight) {
    SDL_Rect dst{content_x_ + area.x0, content_y_ + area.y0, src.w, src.h};
    SDL_BlitSurface(frame_surface_, &src, window_surface_, &dst);
    return;
  }
  // The loop below stores 32-bit pixels. For other depths SDL scales the whole picture, whatever
  // the area.
  if (window_surface_->format->BytesPerPixel != 4) {
    SDL_Rect dst{content_x_, content_y_, content_w_, content_h_};
    SDL_BlitScaled(frame_surface_, nullptr, window_surface_, &dst);
    return;
  }
  // Nearest pixel, each window pixel taking the framebuffer pixel under its top-left corner, so
  // any part redrawn matches the whole picture.
  const auto first = [](int from, int size, int full) { return (from * size + full - 1) / full; };
  const int dx0 = first(area.x0, content_w_, kScreenWidth);
  const int dx1 = first(area.x1 + 1, content_w_, kScreenWidth);
  const int dy0 = first(area.y0, content_h_, kScreenHeight);
  const int dy1 = first(area.y1 + 1, content_h_, kScreenHeight);
  // For a surface that needs locking, `pixels` is valid between lock and unlock, so it is read
  // after this line.
  if (SDL_MUSTLOCK(window_surface_)) SDL_LockSurface(window_surface_);
  const auto* src_pixels = static_cast<const std::uint8_t*>(frame_surface_->pixels);
  auto* dst_pixels = static_cast<std::uint8_t*>(window_surface_->pixels);
  const std::size_t row_bytes = static_cast<std::size_t>(dx1 - dx0) * sizeof(std::uint32_t);
  int last_sy = -1;
  std::uint32_t* last_row = nullptr;
  for (int dy = dy0; dy < dy1; ++dy) {
    const int sy = dy * kScreenHeight / content_h_;
    auto* dst_row =
        reinterpret_cast<std::uint32_t*>(dst_pixels + (content_y_ + dy) * window_surface_->pitch) +
        content_x_ + dx0;
    // At twice the height, window rows 10 and 11 both show framebuffer row 5, and the second is
    // copied from the first.
    if (last_row != nullptr && sy == last_sy) {
      // The next window row of the same framebuffer row.
      std::memcpy(dst_row, last_row, row_bytes);
      continue;
    }
    const std::uint8_t* src_row = src_pixels + sy * frame_surface_->pitch;
    for (int dx = dx0; dx < dx1; ++dx) {
      // The mask keeps the index within the 16 entries of window_colors_.
      dst_row[dx - dx0] =
          window_colors_[src_row[source_column_[static_cast<std::size_t>(dx)]] & 15];
    }
    last_sy = sy;
    last_row = dst_row;
  }
  if (SDL_MUSTLOCK(window_surface_)) SDL_UnlockSurface(window_surface_);
}

void SdlScreen::Present(const DirtyRect& area) {
  if (window_surface_ == nullptr) return;
  StretchToWindow(area);
  // The window area the framebuffer rows cover, widened by a pixel for rounding.
  SDL_Rect shown{content_x_ + area.x0 * content_w_ / kScreenWidth,
                 content_y_ + area.y0 * content_h_ / kScreenHeight, 0, 0};
  shown.w = content_x_ + ((area.x1 + 1) * content_w_ + kScreenWidth - 1) / kScreenWidth - shown.x;
  shown.h = content_y_ + ((area.y1 + 1) * content_h_ + kScreenHeight - 1) / kScreenHeight - shown.y;
  SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
}

void SdlScreen::PresentAll() {
  if (window_surface_ == nullptr) return;
  // Clears the bars beside or above the picture, which StretchToWindow does not touch.
  SDL_FillRect(window_surface_, nullptr, window_colors_[0]);
  StretchToWindow(DirtyRect::Whole());
  pacer_.ShownWhole();
  SDL_UpdateWindowSurface(window_);
}

// Updates the 8-bit copy without touching the window. The pacer hears of the call even when
// nothing changed, as pixel_ops still counts the work.
void SdlScreen::Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) {
  if (window_ == nullptr) return;
  if (!changed.Empty()) {
    auto* pixels = static_cast<std::uint8_t*>(frame_surface_->pixels);
    const auto width = static_cast<std::size_t>(changed.x1 - changed.x0 + 1);
    // Row by row, because the surface's pitch may be larger than the screen width; the rectangle's
    // edges are inclusive.
    for (int y = changed.y0; y <= changed.y1; ++y) {
      std::memcpy(pixels + y * frame_surface_->pitch + changed.x0,
                  frame.pixels.data() + y * kScreenWidth + changed.x0, width);
    }
  }
  pacer_.Drawn(changed, pixel_ops);
}

// A long drawing (the splash sweep takes a second) still lets the user close the window.
void SdlScreen::AfterSleep() {
  if (CloseRequested()) keys_->BreakNow();
}

// Peeks without removing anything, so the close event stays queued for PumpEvents, as do the keys
// typed meanwhile.
bool SdlScreen::CloseRequested() {
  SDL_PumpEvents();
  SDL_Event events[16];
  if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
  const int count = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; ++i) {
    if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
  }
  return false;
}

void SdlScreen::Flush() {
  pacer_.Flush();
}

// Returns how many key codes, text bytes and Ctrl+Break requests went to the sink; closing the
// window calls BreakNow but is not counted.
int SdlScreen::PumpEvents(KeySink& sink) {
  if (window_ == nullptr) return 0;
  pacer_.Flush();
  int delivered = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_KEYDOWN: {
        last_key_was_repeat_ = event.key.repeat != 0;
        // A held key counts once. Its repeats are skipped here, and the flag makes the text event
        // that follows a repeat be skipped as well.
        if (last_key_was_repeat_) break;
        const WindowKey key = TranslateKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        if (key.kind == WindowKey::Kind::kBreak) {
          sink.RequestBreak();
          ++delivered;
        }
        for (int i = 0; i < key.count; ++i) sink.PushKey(key.codes[i]);
        delivered += key.count;
        break;
      }
      case SDL_TEXTINPUT:
        // Reading the flag also clears it, so one repeat suppresses one text event. Holding "a"
        // delivers the first "a" and drops those of the repeats.
        if (!std::exchange(last_key_was_repeat_, false)) {
          // Text arrives as UTF-8 and is pushed byte by byte, so a two-byte character adds 2 to
          // the count.
          for (const char* c = event.text.text; *c != '\0'; ++c) {
            sink.PushKey(static_cast<std::uint8_t>(*c));
            ++delivered;
          }
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) sink.BreakNow();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // Must come before PresentAll, which would otherwise draw to the surface the resize made
          // invalid.
          OnResize();
          PresentAll();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          PresentAll();
        }
        break;
      case SDL_QUIT:
        sink.BreakNow();
        break;
      default:
        break;
    }
  }
  return delivered;
}

}  // namespace dampplot
