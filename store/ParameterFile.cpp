/*
 * Keeps a parameter set as lines of text, reading and writing the texts through
 * ParameterSet::Text, so the order of its table is also the line order in the file. Reading fills
 * a scratch set, which replaces the caller's defaults only after the header matched and the body
 * and the close succeeded. Writing stops at the first refused line, and the new content counts
 * only once Commit succeeds.
 */
#include "store/ParameterFile.h"

#include <charconv>

#include "rules/MyFunc.h"
#include "store/Unit2z.h"

namespace Unit2z {

std::string& ParameterSet::Text(int kind) {
  // Kind 7, for example, picks index 6, SplitCount; kind must lie within 1 to 8.
  std::string* texts[] = {&XRadius,  &Flatness, &YRadius,    &StartAngle,
                          &EndAngle, &ArcAngle, &SplitCount, &Tilt};
  return *texts[kind - 1];
}

const std::string& ParameterSet::Text(int kind) const {
  return const_cast<ParameterSet*>(this)->Text(kind);
}

void ParameterSet::SetDefaults() {
  for (int k = 1; k <= kKindCount; ++k) Text(k) = kUnspecified;
  RadiusMode = 0;
  AngleMode = 0;
}

namespace {

// Without the unsigned cast, CP932 bytes from 0x80 up would be negative where char is signed and
// be trimmed as blanks.
std::string_view TrimControls(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

// Reads the body after the file was opened; false on any failure.
bool ReadBody(os::LineReader& in, ParameterSet& params, bool& headerOk) {
  std::string line;
  if (!in.ReadLine(line)) return false;
  headerOk = TrimControls(line) == kParameterHeader;
  // Another header is no failure: the caller keeps the defaults and the file is not removed.
  if (!headerOk) return true;
  for (int k = 1; k <= kKindCount; ++k) {
    if (!in.ReadLine(params.Text(k))) return false;
  }
  if (!in.ReadLine(line)) return false;
  params.RadiusMode = MyFunc::TextToInt(line);
  if (!in.ReadLine(line)) return false;
  params.AngleMode = MyFunc::TextToInt(line);
  return true;
}

bool WriteInt(os::LineWriter& out, std::int32_t v) {
  // The longest value, -2147483648, takes 11 characters, so the conversion always fits.
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return out.WriteLine(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

}  // namespace

bool ReadParameters(const os::Path& path, ParameterSet& params, bool removeOnFailure) {
  // Start-up waits out a holder (a scanner, a backup program).
  return ReadParameters(path, params, os::kWaitOutHolder, removeOnFailure) == ParameterRead::Read;
}

ParameterRead ReadParameters(const os::Path& path, ParameterSet& params,
                             const os::OpenPolicy& policy, bool removeOnFailure) {
  params.SetDefaults();
  if (!os::FileExists(path)) return ParameterRead::Read;
  os::LineReader in;
  bool headerOk = false;
  bool ok = in.Open(path, policy);
  if (!ok && in.WasHeld()) return ParameterRead::Held;  // not damaged: left for a later read
  ParameterSet read;
  read.SetDefaults();
  ok = ok && ReadBody(in, read, headerOk);
  // Close stands first so that it runs even after a failed read, and before the file may be
  // removed.
  ok = in.Close() && ok;
  if (!ok) {
    if (removeOnFailure) os::RemoveFile(path);
    return ParameterRead::Failed;
  }
  if (headerOk) params = read;
  return ParameterRead::Read;
}

bool WriteParameters(const os::Path& path, const ParameterSet& params) {
  os::LineWriter out;
  bool ok = out.Create(path) && out.WriteLine(kParameterHeader);
  for (int k = 1; ok && k <= kKindCount; ++k) ok = out.WriteLine(params.Text(k));
  ok = ok && WriteInt(out, params.RadiusMode) && WriteInt(out, params.AngleMode);
  if (ok && out.Commit(kParameterCommit)) return true;
  out.Abort();
  // With the file gone, ReadParameters yields defaults instead of an outdated set.
  os::RemoveFile(path);
  return false;
}

}  // namespace Unit2z
