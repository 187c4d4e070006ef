// The platform-independent half of the file layer: line splitting, buffering and fault injection.
#include "os/File.h"

#include <array>
#include <atomic>
#include <cstring>

namespace os {

namespace {
// Countdown per operation; 0 means no fault pending.
std::array<int, static_cast<int>(Op::kCount)> g_faults{};
void (*g_observer)(Op) = nullptr;
constexpr std::size_t kChunk = 64 * 1024;
}  // namespace

namespace detail {
bool g_hooksArmed = false;

unsigned NextTempSerial() {
  static std::atomic<unsigned> serial{0};
  return ++serial;
}
}  // namespace detail

Path LineWriter::TempPathFor(const Path& target, unsigned long pid, unsigned serial) {
  return target + "." + std::to_string(pid) + "-" + std::to_string(serial) + ".tmp";
}

void FailNext(Op op, int nth) {
  g_faults[static_cast<int>(op)] = nth;
  detail::g_hooksArmed = true;
}

void ClearFaults() {
  g_faults.fill(0);
  detail::g_hooksArmed = g_observer != nullptr;
}

void SetOpObserver(void (*observer)(Op)) {
  g_observer = observer;
  detail::g_hooksArmed = observer != nullptr || g_faults != decltype(g_faults){};
}

bool FaultInjected(Op op) {
  if (g_observer) g_observer(op);
  int& n = g_faults[static_cast<int>(op)];
  if (n == 0) return false;
  return --n == 0;
}

bool LineReader::ReadLineSlow(std::string& line) {
  line.clear();
  if (failed_ || handle_ == -1 || FaultInjected(Op::Read)) {
    failed_ = true;
    return false;
  }
  // The common case, a whole line in the buffer, takes one memchr and one copy.
  if (const void* hit = std::memchr(buffer_.data() + pos_, '\n', buffer_.size() - pos_)) {
    const char* begin = buffer_.data() + pos_;
    const char* lf = static_cast<const char*>(hit);
    pos_ += static_cast<std::size_t>(lf - begin) + 1;
    if (lf > begin && lf[-1] == '\r') --lf;
    line.assign(begin, lf);
    return true;
  }
  for (;;) {
    std::size_t lf = buffer_.find('\n', pos_);
    if (lf != std::string::npos) {
      line.append(buffer_, pos_, lf - pos_);
      pos_ = lf + 1;
      break;
    }
    line.append(buffer_, pos_, std::string::npos);
    pos_ = buffer_.size();
    if (eof_) break;
    if (!Fill()) {
      failed_ = true;
      return false;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool LineReader::AtEnd() const { return eof_ && pos_ >= buffer_.size(); }

bool LineReader::IsOpen() const { return handle_ != -1; }

LineReader::~LineReader() { Close(); }

bool LineWriter::WriteLine(std::string_view text) {
  if (failed_ || handle_ == -1 || FaultInjected(Op::Write)) {
    failed_ = true;
    return false;
  }
  buffer_.append(text);
  buffer_.append("\r\n");
  if (buffer_.size() >= kChunk && !FlushBuffer()) {
    failed_ = true;
    return false;
  }
  return true;
}

LineWriter::~LineWriter() { Abort(); }

}  // namespace os
