// The console's keys in: the key queue, fed in arrival order by the input's bytes (through the
// key decoder) and by the events of the window while one is attached; ReadKey; and the break,
// which the terminal's interrupt key or the window may bring. The line input and the pauses read
// the input through it too, so every key keeps its place in the one queue.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "base/end_of_input.h"
#include "platform/console/console_io.h"
#include "platform/console/console_window.h"
#include "platform/console/held_text.h"
#include "platform/console/key_decoder.h"

namespace dampplot {

class ConsoleKeys {
 public:
  using Clock = ConsoleIo::Clock;

  // The break stop's "^C" goes to `output`.
  ConsoleKeys(ConsoleIo& io, HeldText& output) : io_(io), output_(output) {}

  // Waits for one key, no echo, and gives its codes one a call: a key without a character gives
  // 0, then its scan code at the next call without waiting; a character gives its bytes. Once
  // input has ended only the window's keys can come; with no window either, or one that gives
  // no keys of its own, it gives kEndOfInputChar at once rather than wait for ever.
  int ReadKey();

  // The window whose events the waits read, or nullptr. Each wait asks the io to wait for
  // input, the deadline or the window's descriptor, and then looks at the window itself.
  void AttachWindow(ConsoleWindow* window) { window_ = window; }
  // A key, behind those already in the key queue.
  void PushKey(const Key& key) { keys_.push_back(key); }

  // Ctrl+Break: the break stop at the next key read or console write.
  void RequestBreak() { break_requested_ = true; }
  // Acts upon a break requested here or by the io's interrupt key: the break stop.
  void ActOnBreak();
  // The break stop at once (the window was closed): the keys typed ahead are dropped, "^C" and a
  // line end written, and Halt(255) thrown.
  [[noreturn]] void BreakNow();

  // For the line input. A line read begins: a pending break is acted upon and the window shows
  // what was drawn.
  void BeginLine();
  // The next key of the queue, if there is one.
  std::optional<Key> TakeQueued();
  // The input has ended: no more keys come from it, only from the window.
  bool InputEnded() const { return input_ended_; }
  // Waits until the input brings keys, the window gives events or a wake-up comes.
  void WaitForInput() { FillQueue(Clock::time_point::max()); }

  // For the pauses. Until `deadline`: typed keys (not piped input, which is read only when a
  // line or a key is asked for) and the window's events go into the queue, and the window shows
  // what was drawn.
  void GatherUntil(Clock::time_point deadline);
  // True when a key read or a line read has begun since the last call: a chain of pauses starts
  // afresh after one.
  bool TakeReadBegun();

 private:
  // Reads the next key's bytes into the key queue, or returns when the window gave events, a
  // wake-up came or the deadline passed; false once input has ended.
  bool FillQueue(Clock::time_point deadline);
  // The next input byte: one at hand first, then the window's events, then a wait for either
  // (as ConsoleIo::ReadByte).
  int NextByte(Clock::time_point deadline);
  // Sleeps until `deadline`, the window's events read into the key queue meanwhile.
  void SleepUntil(Clock::time_point deadline);
  // Reads the window's events into the key queue; false when there were none. A closed window
  // makes the break stop.
  bool LookAtWindow();
  WatchedWindow Watched() const;
  void FlushWindow();

  ConsoleIo& io_;
  HeldText& output_;
  ConsoleWindow* window_ = nullptr;
  KeyDecoder decoder_;
  std::deque<Key> keys_;  // the key queue: terminal and window keys in arrival order
  // The codes ReadKey has still to give of the key it took last: a scan code after the 0, the
  // rest of a character's bytes.
  std::string rest_of_key_;
  bool input_ended_ = false;
  bool break_requested_ = false;
  bool read_begun_ = false;
};

}  // namespace dampplot
