#include "devices/window/sdl_screen.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/shown_text.h"
#include "devices/window/sdl_keys.h"
#include "devices/window/sdl_window_fd.h"
#include "devices/window/sdl_x11_errors.h"
#include "devices/window/x11_window_state.h"
#include "platform/console/outside_call.h"

namespace dampplot {
namespace {

// Room left on the display for the window's frame when choosing the scale.
constexpr int kFrameAllowance = 48;

// Keeps SDL and the libraries below it (X11, Wayland, DRM, D-Bus) from writing to the terminal
// while they start, open or close: their complaints would land amid the console's text.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0) error_ = errno;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 && error_ == 0) error_ = errno;
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

  // 0 once standard error is set aside, else why it could not be (no descriptor left).
  int Error() const { return error_; }

 private:
  int saved_ = -1;
  int error_ = 0;
};

void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

// Drivers that show a window a person can see. The invisible ones (offscreen, dummy) are taken
// only when the user names them in SDL_VIDEODRIVER.
bool IsRealDriver(std::string_view name) {
  return name == "x11" || name == "wayland" || name == "kmsdrm";
}

bool HasValue(const char* variable) {
  return variable != nullptr && *variable != '\0';
}

// How the user named the display a driver tried, for the reason it failed.
std::string DisplayName(std::string_view driver) {
  const char* variable = driver == "x11" ? "DISPLAY" : "WAYLAND_DISPLAY";
  return std::string(variable) + "=" + Shown(SDL_getenv(variable));
}

// SDL's own words for its last failure, which may quote what the environment named.
std::string SdlReason() {
  return Shown(SDL_GetError());
}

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

// No session bus is needed: without one named, the D-Bus library under SDL would start one by
// running the helper program `dbus-launch` from PATH. Named as none, it starts nothing.
void NoSessionBusAutolaunch() {
  const char* address = SDL_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// The window is gone as surely as when the user closes it (its display, or the window itself,
// taken away by another program): true once, after telling the user which.
bool WindowLost() {
  const WindowLoss loss = LostWindowSystem();
  if (loss == WindowLoss::kNone) return false;
  std::fputs(loss == WindowLoss::kDisplay
                 ? "dampplot: the connection to the display was lost\n"
                 : "dampplot: the window was destroyed by another program\n",
             stderr);
  return true;
}

}  // namespace

bool SdlScreen::StartVideo() {
  SDL_LogSetOutputFunction(DiscardLog, nullptr);
  // The console owns SIGINT and SIGTERM; SDL must not turn them into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Inhibiting the screen saver would reach for D-Bus for nothing.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  NoSessionBusAutolaunch();

  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      failure_ = "no window: SDL_VIDEODRIVER=" + Shown(asked) + ": " + SdlReason();
      return false;
    }
    const char* name = SDL_GetCurrentVideoDriver();
    if (name != nullptr && (IsRealDriver(name) || ListsDriver(asked, name))) return true;
    failure_ = "no window: SDL_VIDEODRIVER=" + Shown(asked) + " gave none";
    SDL_Quit();
    return false;
  }
  // Left alone, SDL falls back to its invisible offscreen driver when no display answers; so
  // try each real driver in SDL's own order.
  const bool x11_named = HasValue(SDL_getenv("DISPLAY"));
  const bool wayland_named = HasValue(SDL_getenv("WAYLAND_DISPLAY"));
  std::string reasons;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (name == nullptr || !IsRealDriver(name)) continue;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started) return true;
    // The reasons of the window systems the environment names; the others were not expected.
    const std::string_view driver = name;
    if ((driver == "x11" && x11_named) || (driver == "wayland" && wayland_named)) {
      reasons += (reasons.empty() ? "could not open " : "; nor ") + DisplayName(driver) + " (" +
                 SdlReason() + ")";
    }
  }
  failure_ = reasons.empty() ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
                             : "no window: " + reasons;
  SDL_Quit();
  return false;
}

bool SdlScreen::CreateWindow(const std::string& title) {
  if (last_place_) {
    place_ = *last_place_;
  } else {
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      scale = PlaceContent(usable.w, usable.h - kFrameAllowance).scale;
    }
    place_ = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
              kScreenHeight * scale};
  }
  shown_title_ = title;
  window_ = SDL_CreateWindow(title.c_str(), place_.x, place_.y, place_.width, place_.height,
                             SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    failure_ = "no window: " + SdlReason();
    return false;
  }
  WatchWindowSystem(window_);
  // A window manager may not keep to it; the picture is never shrunk all the same.
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  if (!last_place_) NotePlace();
  if (!OnResize()) {
    failure_ = "no window surface: " + SdlReason();
    return false;
  }
  SDL_StartTextInput();
  event_fd_ = SdlWindowEventFd(window_);
  return true;
}

bool SdlScreen::OpenDevice(const std::string& title) {
  failure_.clear();
  const OutsideCall call;
  QuietStderr quiet;
  // Without a descriptor to spare, the libraries' start-up complaints would reach the terminal,
  // and the window's connection could not be made anyway.
  if (quiet.Error() != 0) {
    failure_ = std::string("no descriptor left for the window: ") + std::strerror(quiet.Error());
    return false;
  }
  if (!StartVideo()) return false;
  // Where the driver has a framebuffer of its own (X11's shared memory image), use it plainly:
  // no renderer, no OpenGL, no threads. Wayland and KMS/DRM have none and need SDL's renderer.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (driver == "x11" || driver == "offscreen" || driver == "dummy") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else {
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
  title_ = title;
  readout_ = nullptr;
  if (!CreateWindow(title)) {
    CloseDevice();
    return false;
  }
  last_key_was_repeat_ = false;
  // A new window starts black (nothing is drawn yet), not with the last one's picture.
  PresentAll();
  TakeLastState();
  return true;
}

// Asked of the window once it has shown a first picture, not at its creation: a Wayland
// compositor ends the connection of a window created maximised whose first picture has the size
// asked for instead of the maximised one.
void SdlScreen::TakeLastState() {
  const bool maximised = place_.maximised;
  const bool full_screen = place_.full_screen;
  place_.maximised = false;
  place_.full_screen = false;
  if (maximised) SDL_MaximizeWindow(window_);
  if (full_screen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlScreen::CloseDevice() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && window_ == nullptr) return;
  const OutsideCall call;
  QuietStderr quiet;
  // A connection that is gone is left as it is: closing it (SDL keeps a second one) would fail
  // again, and end the process.
  const WindowLoss loss = LostWindowSystem();
  const bool display_lost = loss == WindowLoss::kDisplay;
  if (window_ != nullptr && !display_lost) {
    if (loss == WindowLoss::kNone) {
      // The next window takes this one's place; the events of a last move are read first.
      SDL_PumpEvents();
      NotePlace();
      const WindowManagerState state = State();
      place_.maximised = state.maximised;
      place_.full_screen = state.full_screen;
      last_place_ = place_;
    }
    SDL_DestroyWindow(window_);
  }
  UnwatchWindowSystem();
  window_surface_ = nullptr;
  window_ = nullptr;
  readout_ = nullptr;
  event_fd_ = -1;
  if (!display_lost) SDL_Quit();
}

std::string SdlScreen::DriverName() const {
  const char* name = window_ != nullptr ? SDL_GetCurrentVideoDriver() : nullptr;
  return name != nullptr ? name : "";
}

bool SdlScreen::OnResize() {
  window_surface_ = SDL_GetWindowSurface(window_);
  if (window_surface_ == nullptr) return false;
  placement_ = PlaceContent(window_surface_->w, window_surface_->h);
  for (int i = 0; i < 16; ++i) {
    window_colors_[i] = SDL_MapRGB(window_surface_->format, kStandardPalette[i].r,
                                   kStandardPalette[i].g, kStandardPalette[i].b);
  }
  return true;
}

WindowManagerState SdlScreen::State() const {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  WindowManagerState state{(flags & SDL_WINDOW_MAXIMIZED) != 0,
                           (flags & SDL_WINDOW_FULLSCREEN) != 0};
  if (const std::optional<WindowManagerState> x11 = ReadX11WindowState(window_)) {
    state.maximised = state.maximised || x11->maximised;
    state.full_screen = state.full_screen || x11->full_screen;
  }
  return state;
}

SdlScreen::Place SdlScreen::CurrentPlace() const {
  Place place;
  if (window_ == nullptr) return place;
  SDL_GetWindowPosition(window_, &place.x, &place.y);
  SDL_GetWindowSize(window_, &place.width, &place.height);
  const WindowManagerState state = State();
  place.maximised = state.maximised;
  place.full_screen = state.full_screen;
  return place;
}

void SdlScreen::NotePlace() {
  const WindowManagerState state = State();
  if (state.maximised || state.full_screen) return;
  SDL_GetWindowPosition(window_, &place_.x, &place_.y);
  SDL_GetWindowSize(window_, &place_.width, &place_.height);
  // SDL gives where the picture is, but a new window asked for there is framed from there: the
  // frame's corner is noted, so that the next window's picture opens where this one's is.
  int top = 0;
  int left = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
    place_.x -= left;
    place_.y -= top;
  }
}

bool SdlScreen::Paint(const DirtyRect& area) {
  if (SDL_MUSTLOCK(window_surface_) && SDL_LockSurface(window_surface_) != 0) return false;
  CopyScaled(Frame(), area, placement_, window_colors_,
             {static_cast<std::uint8_t*>(window_surface_->pixels), window_surface_->pitch,
              window_surface_->w, window_surface_->h, window_surface_->format->BytesPerPixel});
  if (SDL_MUSTLOCK(window_surface_)) SDL_UnlockSurface(window_surface_);
  return true;
}

void SdlScreen::Present(const DirtyRect& area) {
  const OutsideCall call;
  if (window_surface_ != nullptr && Paint(area)) {
    const int s = placement_.scale;
    SDL_Rect shown{placement_.x + area.x0 * s, placement_.y + area.y0 * s,
                   (area.x1 - area.x0 + 1) * s, (area.y1 - area.y0 + 1) * s};
    const SDL_Rect surface{0, 0, window_surface_->w, window_surface_->h};
    if (SDL_IntersectRect(&shown, &surface, &shown) == SDL_FALSE) return;
    if (SDL_UpdateWindowSurfaceRects(window_, &shown, 1) == 0) return;
  }
  PresentAll();
}

void SdlScreen::PresentAll() {
  const OutsideCall call;
  ShownWhole();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (window_surface_ != nullptr &&
        SDL_FillRect(window_surface_, nullptr, window_colors_[0]) == 0 &&
        Paint(DirtyRect::Whole()) && SDL_UpdateWindowSurface(window_) == 0) {
      return;
    }
    // The surface went with a resize whose event has not been read yet: take it anew, once.
    if (!OnResize()) return;
  }
}

// A long drawing (the splash sweep takes a second) still lets the user close the window.
bool SdlScreen::AfterSleep() {
  return !CloseRequested() && !WindowLost();
}

bool SdlScreen::CloseRequested() {
  const OutsideCall call;
  SDL_PumpEvents();
  SDL_Event events[16];
  if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
  const int count = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; ++i) {
    if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
  }
  return false;
}

WindowEvents SdlScreen::DeviceEvents() {
  WindowEvents events;
  const OutsideCall call;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_KEYDOWN: {
        last_key_was_repeat_ = event.key.repeat != 0;
        if (last_key_was_repeat_) break;
        const WindowKeyMeaning key = TranslateKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        if (key.kind == WindowKeyMeaning::Kind::kBreak) {
          events.break_requested = true;
        } else if (key.kind == WindowKeyMeaning::Kind::kKey) {
          events.keys.push_back(key.key);
        }
        break;
      }
      case SDL_TEXTINPUT:
        if (!std::exchange(last_key_was_repeat_, false)) {
          for (Key& key : CharacterKeys(event.text.text)) events.keys.push_back(std::move(key));
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          events.closed = true;
          return events;
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          NotePlace();
          if (OnResize()) PresentAll();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          PresentAll();
        } else if (event.window.event == SDL_WINDOWEVENT_MOVED) {
          NotePlace();
        } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
          ShowTitle(title_);
        }
        break;
      case SDL_MOUSEMOTION:
        ReadOut(event.motion.x, event.motion.y);
        break;
      case SDL_QUIT:
        events.closed = true;
        return events;
      default:
        break;
    }
  }
  if (WindowLost()) events.closed = true;
  return events;
}

void SdlScreen::SetPointerReadout(const PointerReadout* readout) {
  readout_ = readout;
  const OutsideCall call;
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  if (SDL_GetMouseFocus() == window_) {
    ReadOut(x, y);
  } else {
    ShowTitle(title_);
  }
}

// The window's title with what lies under the pointer after it; only the title changes.
void SdlScreen::ReadOut(int window_x, int window_y) {
  std::string text;
  const int s = placement_.scale;
  if (readout_ != nullptr && s > 0 && window_x >= placement_.x && window_y >= placement_.y) {
    text = readout_->TextAt((window_x - placement_.x) / s, (window_y - placement_.y) / s);
  }
  ShowTitle(ReadoutTitle(title_, text));
}

void SdlScreen::ShowTitle(const std::string& title) {
  if (title == shown_title_) return;
  shown_title_ = title;
  SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace dampplot
