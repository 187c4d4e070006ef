#include "store/SettingsFile.h"

#include <charconv>
#include <string>

#include "rules/MyFunc.h"
#include "store/Unit2z.h"

namespace Unit2z {

namespace {

bool ReadInt(os::LineReader& in, std::int32_t& value) {
  std::string line;
  if (!in.ReadLine(line)) return false;
  value = MyFunc::TextToInt(line);
  return true;
}

bool ReadBody(os::LineReader& in, const std::function<void(Position, std::int32_t)>& apply) {
  for (int i = 0; i < 4; ++i) {
    std::int32_t v;
    if (!ReadInt(in, v)) return false;
    apply(static_cast<Position>(i), v);
  }
  if (!ReadInt(in, ScreenType)) return false;
  for (int k = 1; k <= kKindCount; ++k) {
    std::int32_t count;
    if (!ReadInt(in, count)) return false;
    PresetCount[k] = count;
    if (count < 0) return false;  // cannot size a list: the kind stays empty
    if (count > kMaxPresets) {  // beyond anything the editor makes: refuse like a failed allocation
      PresetCount[k] = 0;
      return false;
    }
    PresetList[k].resize(static_cast<std::size_t>(count));
    for (auto& entry : PresetList[k]) {
      if (!in.ReadLine(entry)) return false;
    }
  }
  return true;
}

// Puts the decimal spelling of v into out in place of what it held: one buffer serves every line.
void FormatInt(std::string& out, std::int32_t v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.assign(buf, r.ptr);
}

}  // namespace

void ReadSettings(const os::Path& path, const std::function<void(Position, std::int32_t)>& apply) {
  ClearPresetStore();
  if (!os::FileExists(path)) return;
  os::LineReader in;
  if (!in.Open(path)) return;
  ReadBody(in, apply);
  in.Close();
}

bool WriteSettings(const os::Path& path, const WindowPositions& positions) {
  os::LineWriter out;
  if (!out.Create(path)) return false;
  std::string num;
  auto writeInt = [&](std::int32_t v) {
    FormatInt(num, v);
    return out.WriteLine(num);
  };
  bool ok = writeInt(positions.PaletteLeft) && writeInt(positions.PaletteTop) &&
            writeInt(positions.DialogLeft) && writeInt(positions.DialogTop) && writeInt(ScreenType);
  for (int k = 1; ok && k <= kKindCount; ++k) {
    ok = writeInt(PresetCount[k]);
    for (std::int32_t i = 0; ok && i < PresetCount[k]; ++i) ok = out.WriteLine(PresetList[k][i]);
  }
  if (!ok) {
    out.Abort();
    return false;
  }
  return out.Commit(kSettingsCommit);
}

os::Path SettingsPathFor(const os::Path& executable) {
  std::size_t sep = executable.find_last_of("\\/");
  std::size_t dot = executable.rfind('.');
  if (dot == os::Path::npos || (sep != os::Path::npos && dot < sep)) return executable + ".dat";
  return executable.substr(0, dot) + ".dat";
}

}  // namespace Unit2z
