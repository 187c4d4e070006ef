// Files another program holds for longer than the start waits (a backup program, a synchronising
// folder): the palette never replaces what it did not read, and shows what the file holds once
// the holder lets go; what the user did meanwhile wins.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

// The hold's end: seconds after the holder took the file (before the start), and never before
// the palette has shown, so that every try of the start met the hold.
void ReleaseAfter(Holder& holder, double since, double seconds) {
  const double left = since + seconds - Seconds();
  if (left > 0) Sleep(static_cast<DWORD>(left * 1000));
  holder.Release();
}

const std::string kSettings =
    Settings(0, {{"100", "150"}, {"0.5"}, {}, {"45"}}, {300, 200, 40, 50});
const std::string kParams = ParameterFile({"150", "0.5", "", "45", "90", "180", "3", "15"}, 1, 1);

// What the palette shows at the start when neither file could be read: the placeholder, and
// lists of the placeholder alone.
void ExpectNothingRead(const Palette& p) {
  EXPECT_EQ(p.Text("ComboBox1"), kU);
  EXPECT_EQ(p.Text("ComboBox9"), kU);
  EXPECT_EQ(p.ComboCount("ComboBox1"), 1);
}

}  // namespace

// Both files held from before the start for longer than the start waits: nothing is written
// while they are held, and once the holder lets go the lists fill and the parameters show; the
// close then writes back what the file held, keeping no backup. A settings file that holds more
// than the store (damaged) is kept as the backup, as one read at the start is.
TEST(Held, FilesHeldPastTheStartAreShownOnceReleasedAndNeverReplaced) {
  struct Case {
    double seconds;
    std::string settings;
  };
  const std::string damaged = kSettings + Lines({"kept"});
  const Case cases[] = {{.seconds = 1.5, .settings = kSettings},
                        {.seconds = 3, .settings = kSettings},
                        {.seconds = 10, .settings = kSettings},
                        {.seconds = 3, .settings = damaged}};
  for (const Case& c : cases) {
    const bool whole = c.settings == kSettings;
    SCOPED_TRACE(std::to_string(c.seconds) + " s" + (whole ? "" : ", damaged"));
    TempFolder dir;
    dir.Write(L"k318z.dat", c.settings);
    dir.Write(L"k318.dat", kParams);
    const double since = Seconds();
    Holder settings(dir.File(L"k318z.dat")), params(dir.File(L"k318.dat"));
    ASSERT_TRUE(settings.Held() && params.Held());
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    ExpectNothingRead(p);
    ASSERT_TRUE(Tick(p));
    ReleaseAfter(settings, since, c.seconds);
    params.Release();
    EXPECT_EQ(dir.Read(L"k318.dat"), kParams) << "written while held, or once let go";
    EXPECT_EQ(dir.Read(L"k318z.dat"), c.settings);

    EXPECT_TRUE(WaitFor([&] {
      return p.ComboCount("ComboBox1") == 3 && p.Text("ComboBox9") == "15";
    })) << "the files were not shown once let go";
    EXPECT_EQ(p.Text("ComboBox1"), "150");
    EXPECT_EQ(p.ComboItem("ComboBox1", 2), "150");
    EXPECT_TRUE(p.Checked("RadioButton2"));
    EXPECT_TRUE(p.Checked("RadioButton4"));
    RECT at;
    GetWindowRect(p.Window(), &at);
    EXPECT_EQ(at.left, 300);
    EXPECT_EQ(at.top, 200);
    ASSERT_TRUE(p.Close());
    EXPECT_EQ(dir.Read(L"k318z.dat"), kSettings);
    EXPECT_EQ(dir.Read(L"k318.dat"), kParams);
    if (whole) {
      EXPECT_FALSE(dir.Exists(L"k318z.dat.bak"));
    } else {
      EXPECT_EQ(dir.Read(L"k318z.dat.bak"), c.settings);
    }
  }
}

// Held until the close, which may come before any tick has read the files again: the close
// leaves both files as they were, with no backup.
TEST(Held, FilesHeldUntilTheCloseAreLeftAsTheyWere) {
  TempFolder dir;
  dir.Write(L"k318z.dat", kSettings);
  dir.Write(L"k318.dat", kParams);
  Holder settings(dir.File(L"k318z.dat")), params(dir.File(L"k318.dat"));
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  ExpectNothingRead(p);
  ASSERT_TRUE(Tick(p));
  settings.Release();
  params.Release();
  ASSERT_TRUE(p.Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), kSettings);
  EXPECT_EQ(dir.Read(L"k318.dat"), kParams);
  EXPECT_FALSE(dir.Exists(L"k318z.dat.bak"));
}

// What the user did while the files were held wins over them: an edit is written once the holder
// lets go and stays shown; presets made in the dialog are written at the close, with the file as
// found kept as the backup.
TEST(Held, TheUsersEditsWhileHeldWinOverTheFiles) {
  TempFolder dir;
  dir.Write(L"k318z.dat", kSettings);
  dir.Write(L"k318.dat", kParams);
  const double since = Seconds();
  Holder settings(dir.File(L"k318z.dat")), params(dir.File(L"k318.dat"));
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  ExpectNothingRead(p);
  p.Type("ComboBox1", "77");
  ASSERT_TRUE(p.OpenDialog());
  SendMessageW(p.DialogControl("Edit1"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"200"));
  SendMessageW(p.DialogControl("Button6"), BM_CLICK, 0, 0);  // 追加登録
  ASSERT_EQ(SendMessageW(p.DialogControl("ListBox1"), LB_GETCOUNT, 0, 0), 1);
  SendMessageW(p.DialogControl("Button1"), BM_CLICK, 0, 0);  // OK
  ASSERT_TRUE(p.WaitDialogClosed());
  ReleaseAfter(settings, since, 3);
  params.Release();

  const std::string edited = ParameterFile({"77", kU, kU, kU, kU, kU, kU, kU}, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return dir.Read(L"k318.dat") == edited; }))
      << "the edit was not written once let go";
  ASSERT_TRUE(Tick(p));
  EXPECT_EQ(p.Text("ComboBox1"), "77");
  EXPECT_EQ(p.ComboCount("ComboBox1"), 2);
  EXPECT_EQ(dir.Read(L"k318.dat"), edited);
  ASSERT_TRUE(p.Close());
  EXPECT_EQ(dir.Read(L"k318z.dat.bak"), kSettings);
  const auto written = dir.Read(L"k318z.dat");
  ASSERT_TRUE(written);
  EXPECT_NE(written->find("\r\n1\r\n200"), std::string::npos) << *written;
}
