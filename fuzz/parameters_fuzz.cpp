// The parameter reader on any file: the defaults when the header differs, else exactly the lines
// of the file; the file stays; a write followed by a read gives the same set back.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "rules/MyFunc.h"
#include "store/ParameterFile.h"

namespace {

std::string_view TrimControls(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = fuzz::ScratchPath("k318.dat");
  static const std::string copy = fuzz::ScratchPath("k318-copy.dat");
  fuzz::WriteScratch(input, data, size);

  Unit2z::ParameterSet params;
  params.XRadius = "left over";  // the reader must replace every member
  params.RadiusMode = 7;
  Unit2z::ReadParameters(input, params);

  Unit2z::ParameterSet expected;
  expected.SetDefaults();
  const fuzz::Lines lines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (TrimControls(lines[0]) == Unit2z::kParameterHeader) {
    for (int k = 1; k <= 8; ++k) expected.Text(k) = lines[k];
    expected.RadiusMode = MyFunc::TextToInt(lines[9]);
    expected.AngleMode = MyFunc::TextToInt(lines[10]);
  }
  FUZZ_CHECK(params == expected);
  // Only a failed read may delete the file, and reading a regular file cannot fail here.
  FUZZ_CHECK(os::FileExists(input));

  FUZZ_CHECK(Unit2z::WriteParameters(copy, params));
  Unit2z::ParameterSet back;
  Unit2z::ReadParameters(copy, back);
  FUZZ_CHECK(back == params);
  return 0;
}
