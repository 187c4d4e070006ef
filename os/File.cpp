// The platform-independent half of the file layer: line splitting, buffering and, in the test
// build, fault injection.
#include "os/File.h"

#include <array>
#include <atomic>
#include <cstring>

namespace os {

namespace {
constexpr std::size_t kChunk = std::size_t{64} * 1024;
}  // namespace

namespace detail {
unsigned NextTempSerial() {
  static std::atomic<unsigned> serial{0};
  return ++serial;
}
}  // namespace detail

Path LineWriter::TempPathFor(const Path& target, unsigned long pid, unsigned serial) {
  return target + "." + std::to_string(pid) + "-" + std::to_string(serial) + ".tmp";
}

#if K318_TEST_HOOKS
namespace {
// Countdown per operation; 0 means no fault pending.
std::array<int, static_cast<int>(Op::kCount)> g_faults{};
void (*g_observer)(Op) = nullptr;
}  // namespace

void FailNext(Op op, int nth) { g_faults[static_cast<int>(op)] = nth; }

void ClearFaults() { g_faults.fill(0); }

void SetOpObserver(void (*observer)(Op)) { g_observer = observer; }

bool FaultInjected(Op op) {
  if (g_observer) g_observer(op);
  int& n = g_faults[static_cast<int>(op)];
  if (n == 0) return false;
  return --n == 0;
}
#endif

// The buffer holds no LF from pos_ on: the line goes on in the next chunks, or ends the file.
bool LineReader::ReadLineRefill(std::string& line) {
  bool any = pos_ < buffer_.size();  // a byte of the file belongs to this line
  line.assign(buffer_, pos_, std::string::npos);
  pos_ = buffer_.size();
  while (!eof_) {
    if (!Fill()) {
      failed_ = true;
      return false;
    }
    std::size_t lf = buffer_.find('\n', pos_);
    if (lf != std::string::npos) {
      line.append(buffer_, pos_, lf - pos_);
      pos_ = lf + 1;
      any = true;
      break;
    }
    any = any || pos_ < buffer_.size();
    line.append(buffer_, pos_, std::string::npos);
    pos_ = buffer_.size();
  }
  pastEnd_ = !any;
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
