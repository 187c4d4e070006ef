// The whole loop under Wine: values typed into the palette, the stand-in drawing command run
// beside it, its drawing checked, and its feedback taken over by the palette.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

#include "tests/wine/Harness.h"

using namespace k318test;

constexpr double kPi = 3.14159265358979323846;

namespace {

// Runs k318draw.exe from folder with the given arguments; gives its exit code.
DWORD RunDraw(const TempFolder& dir, const std::wstring& args) {
  std::wstring exe = dir.File(L"k318draw.exe");
  if (!CopyFileW(BuildPath(K318DRAW_EXE).c_str(), exe.c_str(), FALSE)) {
    throw std::runtime_error("copying k318draw.exe into the test folder failed");
  }
  std::wstring cmd = L"\"" + exe + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      dir.Path().c_str(), &si, &pi)) {
    return 999;
  }
  WaitForSingleObject(pi.hProcess, kPatienceMs);
  DWORD code = 998;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

// The group codes of the first ELLIPSE entity of a DXF file.
std::map<int, double> FirstEllipse(const std::string& dxf) {
  std::map<int, double> out;
  std::vector<std::string> lines = LinesOf(dxf, "\n");
  for (std::string& l : lines) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    while (!l.empty() && l.front() == ' ') l.erase(0, 1);
  }
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i] == "0" && lines[i + 1] == "ELLIPSE") {
      for (std::size_t j = i + 2; j + 1 < lines.size() && lines[j] != "0"; j += 2) {
        out[std::atoi(lines[j].c_str())] = std::atof(lines[j + 1].c_str());
      }
      break;
    }
  }
  return out;
}

// Replaces a combo box's text the way a user does: select all, type.
void Retype(const Palette& p, const char* combo, const char* text) {
  SendMessageW(p.ComboEdit(combo), EM_SETSEL, 0, -1);
  p.Type(combo, text);
}

}  // namespace

TEST(EndToEnd, PaletteValuesDrawTheEllipseAndFeedbackComesBack) {
  TempFolder dir;
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  Retype(p, "ComboBox1", "100");
  Retype(p, "ComboBox2", "0.5");
  Retype(p, "ComboBox9", "30");

  ASSERT_EQ(RunDraw(dir, L"--svg out.svg --dxf out.dxf"), 0u);
  auto e = FirstEllipse(dir.Read(L"out.dxf").value_or(""));
  ASSERT_FALSE(e.empty());
  EXPECT_NEAR(e[10], 0, 1e-9);  // centre
  EXPECT_NEAR(e[20], 0, 1e-9);
  EXPECT_NEAR(e[11], 100 * std::cos(kPi / 6), 1e-6);  // major axis, tilted by 30 degrees
  EXPECT_NEAR(e[21], 100 * std::sin(kPi / 6), 1e-6);
  EXPECT_NEAR(e[40], 0.5, 1e-12);             // flatness
  EXPECT_NEAR(e[42] - e[41], 2 * kPi, 1e-9);  // no angles given: the whole ellipse
  EXPECT_NE(dir.Read(L"out.svg").value_or("").find("<svg"), std::string::npos);

  // The feedback carries the values it used; the palette takes it over at its next tick and
  // writes the parameter file again.
  ASSERT_TRUE(dir.Exists(L"k318.ini"));
  ULONGLONG before = dir.WriteTime(L"k318.dat");
  EXPECT_TRUE(WaitFor([&] { return dir.WriteTime(L"k318.dat") != before; }));
  EXPECT_EQ(p.Text("ComboBox1"), "100");
  EXPECT_EQ(p.Text("ComboBox9"), "30");

  // A second run after an edit draws the new figure.
  Retype(p, "ComboBox2", "0.25");
  ASSERT_EQ(RunDraw(dir, L"--dxf out2.dxf --no-feedback"), 0u);
  auto e2 = FirstEllipse(dir.Read(L"out2.dxf").value_or(""));
  EXPECT_NEAR(e2[40], 0.25, 1e-12);
}

TEST(EndToEnd, DrawingCommandRefusesWhatItCannotDrawAndWritesNothing) {
  TempFolder dir;
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  Retype(p, "ComboBox1", "abc");
  EXPECT_NE(RunDraw(dir, L"--dxf bad.dxf"), 0u);
  EXPECT_FALSE(dir.Exists(L"bad.dxf"));
  EXPECT_FALSE(dir.Exists(L"k318.ini"));
}
