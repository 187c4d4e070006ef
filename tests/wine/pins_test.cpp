// Behaviours of the palette's combo boxes that no other test would notice if they broke: a paste
// as the first input of a box, and what a dropped list looks like on the screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

// Keeps in *lp the first visible drop-down list it is shown.
BOOL CALLBACK FindDroppedList(HWND h, LPARAM lp) {
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  if (lstrcmpiW(cls, L"ComboLBox") != 0 || !IsWindowVisible(h)) return TRUE;
  *reinterpret_cast<HWND*>(lp) = h;
  return FALSE;
}

// The visible drop-down list of the palette's thread.
HWND DroppedList(const Palette& p) {
  HWND found = nullptr;
  EnumThreadWindows(GetWindowThreadProcessId(p.Window(), nullptr), FindDroppedList,
                    reinterpret_cast<LPARAM>(&found));
  return found;
}

// 32-bit pixels, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Copies a DIB section's BGRA pixels into a picture of COLORREFs.
Picture FromDib(const void* bits, int width, int height) {
  Picture pic{.width = width, .height = height, .pixels = {}};
  const auto* p = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) {
    const std::uint32_t v = p[i];
    pic.pixels.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
  }
  return pic;
}

// Runs draw on a memory DC of a top-down 32-bit DIB of that size and gives the pixels.
template <class Draw>
Picture Render(int width, int height, Draw draw) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bmp);
  draw(dc, screen);
  GdiFlush();
  Picture pic = FromDib(bits, width, height);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pic;
}

// What the screen shows of a rectangle (screen coordinates).
Picture Capture(RECT r) {
  return Render(r.right - r.left, r.bottom - r.top, [&](HDC dc, HDC screen) {
    BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
  });
}

// A row as the system's own list draws it: the text one pixel in on the background, in the font
// the palette asks for (13 pixels, the Gothic face).
Picture ReferenceRow(int width, int height, const std::wstring& text, COLORREF back,
                     COLORREF fore) {
  return Render(width, height, [&](HDC dc, HDC) {
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             FIXED_PITCH | FF_MODERN, L"ＭＳ ゴシック");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkColor(dc, back);
    SetTextColor(dc, fore);
    RECT rc{0, 0, width, height};
    ExtTextOutW(dc, 1, 0, ETO_OPAQUE | ETO_CLIPPED, &rc, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
    SelectObject(dc, old);
    DeleteObject(font);
  });
}

// The pixels of a row that differ from the reference, inside the row's edge (where a focus
// rectangle may lie); "" when none.
std::string Differences(const Picture& shown, const Picture& expected) {
  int n = 0;
  std::string first;
  for (int y = 1; y + 1 < expected.height; ++y) {
    for (int x = 1; x + 1 < expected.width; ++x) {
      if (shown.At(x, y) == expected.At(x, y)) continue;
      if (n++ == 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "first at %d,%d: %06lX, expected %06lX", x, y,
                      static_cast<unsigned long>(shown.At(x, y)),
                      static_cast<unsigned long>(expected.At(x, y)));
        first = buf;
      }
    }
  }
  return n ? std::to_string(n) + " pixels differ, " + first : std::string();
}

// A row of a picture, cut out at the row's rectangle.
Picture Cut(const Picture& pic, RECT r) {
  Picture out{.width = r.right - r.left, .height = r.bottom - r.top, .pixels = {}};
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) out.pixels.push_back(pic.At(x, y));
  }
  return out;
}

}  // namespace

// A paste as the first input of a box whose list was never dropped puts the list's caret on the
// pasted entry, as typing the same text does: the arrow keys then step on from there, not from
// the list's top.
TEST(Pins, APasteIsAsGoodAFirstInputAsTypedKeys) {
  struct Input {
    const char* name;
    bool paste;
  };
  for (const Input& input :
       {Input{.name = "typed", .paste = false}, Input{.name = "pasted", .paste = true}}) {
    SCOPED_TRACE(input.name);
    TempFolder dir;
    dir.Write(L"k318z.dat", Settings(0, {{"100", "150", "200", "250", "300"}}));
    dir.Write(L"k318.dat", DefaultParameters());
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    HWND edit = p.ComboEdit("ComboBox1");
    // The user's click into the box, then the whole text selected.
    PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    PostMessageW(edit, EM_SETSEL, 0, -1);
    if (input.paste) {
      ASSERT_TRUE(PutOnClipboard("200"));
      PostMessageW(edit, WM_PASTE, 0, 0);
    } else {
      p.PostChars(edit, "200");
    }
    p.Drain();
    ASSERT_EQ(p.Text("ComboBox1"), "200");
    ASSERT_EQ(dir.Read(L"k318.dat"), ParameterFile({"200", kU, kU, kU, kU, kU, kU, kU}, 0, 0));
    // The first Down selects the entry the text matches, the second steps on.
    std::vector<std::string> seen;
    for (int i = 0; i < 2; ++i) {
      p.Key("ComboBox1", VK_DOWN);
      seen.push_back(p.Text("ComboBox1"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"200", "250"}));
    EXPECT_EQ(dir.Read(L"k318.dat"), ParameterFile({"250", kU, kU, kU, kU, kU, kU, kU}, 0, 0));
    ASSERT_TRUE(p.Close());
  }
}

// A dropped list shows its rows in the palette's font, the highlighted one in the system's
// highlight colours and the others in the window's: as the screen shows it, pixel for pixel.
TEST(Pins, ADroppedListShowsThePalettesFontAndTheSystemsHighlightColours) {
  ASSERT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW));
  ASSERT_NE(GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_WINDOWTEXT));
  TempFolder dir;
  dir.Write(L"k318z.dat", Settings(0, {{"1.5", "2.5", "3.5"}}));
  dir.Write(L"k318.dat", DefaultParameters());
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  // The pointer away from where the list drops: a dropped list follows the pointer over it.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  HWND combo = p.Control("ComboBox1");
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(combo, CB_SETCURSEL, 2, 0);  // the rows: the placeholder, 1.5, 2.5, 3.5
  HWND list = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (list = DroppedList(p)) != nullptr; }));
  ASSERT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);

  RECT highlighted{}, plain{};
  SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&highlighted));
  SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&plain));
  ASSERT_GT(highlighted.bottom - highlighted.top, 2);
  const int w = highlighted.right - highlighted.left, h = highlighted.bottom - highlighted.top;
  const Picture expectHighlighted =
      ReferenceRow(w, h, L"2.5", GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT));
  const Picture expectPlain =
      ReferenceRow(w, h, L"3.5", GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
  RECT client{};
  GetClientRect(list, &client);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  OffsetRect(&client, origin.x, origin.y);
  // The list paints itself after it is shown: what the screen shows is read until it is painted.
  std::string highlightedDiff, plainDiff;
  WaitFor([&] {
    UpdateWindow(list);
    Responds(p);
    const Picture shown = Capture(client);
    highlightedDiff = Differences(Cut(shown, highlighted), expectHighlighted);
    plainDiff = Differences(Cut(shown, plain), expectPlain);
    return highlightedDiff.empty() && plainDiff.empty();
  });
  EXPECT_EQ(highlightedDiff, "") << "the highlighted row";
  EXPECT_EQ(plainDiff, "") << "a row not highlighted";
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  ASSERT_TRUE(p.Close());
}
