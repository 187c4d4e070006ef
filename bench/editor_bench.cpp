// Wall time of the settings dialog with full preset lists (8 x 32766): showing it, OK (the lists
// into the store) and the palette's rearrangement and refill after it, plus start and close of
// the palette with that settings file. Run under Wine:  k318_editor_bench [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

double Now() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

std::string FullSettings() {
  std::string out = Lines({"196", "104", "193", "115", "0"});
  for (int k = 1; k <= 8; ++k) {
    out += "32766\r\n";
    for (int i = 0; i < 32766; ++i)
      out += std::to_string(1000 + i) + (k == 1 ? "図寸mm\r\n" : "\r\n");
  }
  return out;
}

void Sync(const Palette& p) {
  DWORD_PTR r;
  SendMessageTimeoutW(p.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 60000, &r);
}

struct Figures {
  std::vector<double> start, show, ok, arrange, close;
};

void Report(const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("%-28s min %8.1f ms   median %8.1f ms   max %8.1f ms\n", name, v.front() * 1e3,
              v[v.size() / 2] * 1e3, v.back() * 1e3);
}

}  // namespace

static int Run(int runs) {
  const std::string settings = FullSettings();
  Figures f;
  for (int run = 0; run < runs; ++run) {
    TempFolder dir;
    dir.Write(L"k318z.dat", settings);
    double t0 = Now();
    Palette p(dir);
    if (!p.WaitShown(60000)) return std::puts("palette did not start"), 1;
    Sync(p);
    f.start.push_back(Now() - t0);

    // Shown: the dialog becomes visible only after its eight lists are filled.
    t0 = Now();
    PostMessageW(p.Control("Button1"), BM_CLICK, 0, 0);
    if (!WaitFor([&] { return IsWindowVisible(p.Dialog()) != FALSE; }, 60000)) return 1;
    Sync(p);
    f.show.push_back(Now() - t0);

    // OK: the lists go into the store and the dialog closes; then the palette refills.
    t0 = Now();
    PostMessageW(p.DialogControl("Button1"), BM_CLICK, 0, 0);
    if (!WaitFor([&] { return !IsWindowVisible(p.Dialog()); }, 60000)) return 1;
    double hidden = Now();
    f.ok.push_back(hidden - t0);
    // The palette refills its boxes in idle time, the last one last: asked every 10 ms.
    bool refilled = false;
    for (int i = 0; i < 6000 && !refilled; ++i) {
      refilled = SendMessageW(p.Control("ComboBox9"), CB_GETCOUNT, 0, 0) == 32767;
      if (!refilled) Sleep(10);
    }
    f.arrange.push_back(Now() - hidden);
    if (!refilled) return std::puts("palette lists not refilled"), 1;

    t0 = Now();
    if (!p.Close(60000)) return 1;
    f.close.push_back(Now() - t0);
    if (dir.Read(L"k318z.dat") != settings) return std::puts("settings changed"), 1;
  }
  std::printf("8 x 32766 presets, %d runs\n", runs);
  Report("palette start", f.start);
  Report("dialog shown", f.show);
  Report("OK until dialog hidden", f.ok);
  Report("palette rearranged+refilled", f.arrange);
  Report("palette close (writes file)", f.close);
  return 0;
}

// The harness's folder throws when no folder can be made: say so rather than end unexplained.
int main(int argc, char** argv) {
  try {
    return Run(argc > 1 ? std::atoi(argv[1]) : 5);
  } catch (const std::exception& e) {
    std::printf("editor bench: %s\n", e.what());
    return 1;
  }
}
