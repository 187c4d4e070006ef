#include "palette/Unit1z.h"

#include "editor/Unit3z.h"
#include "os/Clock.h"
#include "os/Program.h"
#include "os/TestPoint.h"
#include "os/Text.h"
#include "store/SettingsFile.h"
#include "store/Unit2z.h"
#include "ui/Callback.h"
#include "ui/Layout.h"
#include "ui/Placement.h"

TForm1* Form1 = nullptr;

namespace {

// The combo boxes and the kind each one shows, in the order they are filled and shown; the two
// start-angle boxes share kind 4.
struct ComboKind {
  ui::ComboBox TForm1::*combo;
  int kind;
};
constexpr ComboKind kCombos[] = {
    {.combo = &TForm1::ComboBox1, .kind = 1}, {.combo = &TForm1::ComboBox2, .kind = 2},
    {.combo = &TForm1::ComboBox3, .kind = 3}, {.combo = &TForm1::ComboBox4, .kind = 4},
    {.combo = &TForm1::ComboBox6, .kind = 4}, {.combo = &TForm1::ComboBox5, .kind = 5},
    {.combo = &TForm1::ComboBox7, .kind = 6}, {.combo = &TForm1::ComboBox8, .kind = 7},
    {.combo = &TForm1::ComboBox9, .kind = 8}};

// Where each feedback text goes, and the box it is taken back from; no split count comes back.
struct FeedbackRoute {
  std::string Unit2z::FeedbackRecord::*text;
  ui::ComboBox TForm1::*combo;
  ui::ComboBox TForm1::*alsoShownIn;
  int kind;
};
using FR = Unit2z::FeedbackRecord;
constexpr FeedbackRoute kFeedbackRoutes[] = {
    {.text = &FR::XRadius, .combo = &TForm1::ComboBox1, .alsoShownIn = nullptr, .kind = 1},
    {.text = &FR::Flatness, .combo = &TForm1::ComboBox2, .alsoShownIn = nullptr, .kind = 2},
    {.text = &FR::YRadius, .combo = &TForm1::ComboBox3, .alsoShownIn = nullptr, .kind = 3},
    {.text = &FR::StartAngle,
     .combo = &TForm1::ComboBox4,
     .alsoShownIn = &TForm1::ComboBox6,
     .kind = 4},
    {.text = &FR::EndAngle, .combo = &TForm1::ComboBox5, .alsoShownIn = nullptr, .kind = 5},
    {.text = &FR::ArcAngle, .combo = &TForm1::ComboBox7, .alsoShownIn = nullptr, .kind = 6},
    {.text = &FR::Tilt, .combo = &TForm1::ComboBox9, .alsoShownIn = nullptr, .kind = 8}};

constexpr unsigned kPollInterval = 1000;
constexpr unsigned kBusyInterval = 100000;  // while a tick runs, or after one was cut short

// A file still held after the start's tries is tried once a tick, never waited for there (the
// tick runs on the thread that draws the palette), for about ten minutes: longer than a backup
// program or a synchronising folder holds a file. A count of ticks, not a span of time.
constexpr os::OpenPolicy kOneTry{};
constexpr int kHeldFileTicks = 600;

// Counts each visible, unowned top-level window titled with the palette's caption into the
// palette that lp points to.
BOOL CountSameCaptionWindows(HWND hwnd, LPARAM lp) {
  auto* palette = reinterpret_cast<TForm1*>(lp);
  K318_TEST_POINT("palette.count");
  if (GetWindow(hwnd, GW_OWNER)) return TRUE;
  // The starting palette is not shown yet: it counts in place of an application window, so
  // that a refused start never flashes on screen.
  if (hwnd != palette->Handle() && !IsWindowVisible(hwnd)) return TRUE;
  // Read as UTF-16 and compared as CP932, so that the test holds whatever the system locale.
  int n = GetWindowTextLengthW(hwnd);
  std::wstring title(static_cast<std::size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd, title.data(), n + 1);
  title.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  if (os::WideToCp932(title) == Unit2z::kCaption) ++palette->InstanceCount;
  return TRUE;
}

}  // namespace

TForm1::TForm1() {
  Name = "Form1";
  onShow = [this] { FormShow(); };
  onClose = [this] { FormClose(); };
  onEndSession = [this] { SaveSettings(); };
}

void TForm1::CreatePalette() {
  // The files are known before any handler runs: an edit is written even after a show that was
  // cut short.
  os::Path exe = os::ExecutablePath();
  Unit2z::BaseFolder = exe.substr(0, exe.find_last_of("\\/") + 1);
  ParameterFilePath = Unit2z::BaseFolder + std::string(Unit2z::kParameterFileName);
  FeedbackFilePath = Unit2z::BaseFolder + std::string(Unit2z::kFeedbackFileName);
  CreateForm(ui::FormStyle{Unit2z::kCaption, 196, 104, 215, 309, true, nullptr});
  // The controls in creation order, by panel; ArrangePalette places the panels by screen type.
  auto on = [this](void (TForm1::*handler)()) -> std::function<void()> {
    return [this, handler] { (this->*handler)(); };
  };
  // clang-format off
  const ui::ControlRow layout[] = {
      {.control = &Panel1,       .name = "Panel1",                           .bounds = {0, 0, 129, 43},                               .tabOrder = 0},
      {.control = &Panel2,       .name = "Panel2",                           .bounds = {0, 48, 201, 43},                              .tabOrder = 1},
      {.control = &Panel3,       .name = "Panel3",                           .bounds = {0, 96, 185, 43},                              .tabOrder = 2},
      {.control = &Panel4,       .name = "Panel4",                           .bounds = {0, 144, 185, 43},                             .tabOrder = 3},
      {.control = &Panel5,       .name = "Panel5",                           .bounds = {0, 192, 169, 43},                             .tabOrder = 4},
      {.control = &Panel6,       .name = "Panel6",                           .bounds = {0, 240, 169, 43},                             .tabOrder = 5},
      {.control = &Label3,       .name = "Label3",       .parent = "Panel1", .bounds = {5, 1, 46, 13},    .caption = "X半径："},
      {.control = &ComboBox1,    .name = "ComboBox1",    .parent = "Panel1", .bounds = {2, 16, 119, 21},                              .tabOrder = 0, .tag = 1, .handler = on(&TForm1::ComboBox1Change)},
      {.control = &RadioButton1, .name = "RadioButton1", .parent = "Panel2", .bounds = {0, 0, 73, 17},    .caption = "偏平率：",      .tabOrder = 0,           .handler = on(&TForm1::RadioButton1Click)},
      {.control = &ComboBox2,    .name = "ComboBox2",    .parent = "Panel2", .bounds = {74, 0, 119, 21},                              .tabOrder = 1, .tag = 2, .handler = on(&TForm1::ComboBox2Change)},
      {.control = &RadioButton2, .name = "RadioButton2", .parent = "Panel2", .bounds = {0, 24, 65, 17},   .caption = "Y半径：",       .tabOrder = 2,           .handler = on(&TForm1::RadioButton2Click)},
      {.control = &ComboBox3,    .name = "ComboBox3",    .parent = "Panel2", .bounds = {74, 20, 119, 21},                             .tabOrder = 3, .tag = 3, .handler = on(&TForm1::ComboBox3Change)},
      {.control = &RadioButton3, .name = "RadioButton3", .parent = "Panel3", .bounds = {0, 0, 57, 17},    .caption = "始角：",        .tabOrder = 0,           .handler = on(&TForm1::RadioButton3Click)},
      {.control = &ComboBox4,    .name = "ComboBox4",    .parent = "Panel3", .bounds = {58, 0, 119, 21},                              .tabOrder = 1, .tag = 4, .handler = on(&TForm1::ComboBox4Change)},
      {.control = &Label1,       .name = "Label1",       .parent = "Panel3", .bounds = {18, 24, 39, 13},  .caption = "終角："},
      {.control = &ComboBox5,    .name = "ComboBox5",    .parent = "Panel3", .bounds = {58, 20, 119, 21},                             .tabOrder = 2, .tag = 5, .handler = on(&TForm1::ComboBox5Change)},
      {.control = &RadioButton4, .name = "RadioButton4", .parent = "Panel4", .bounds = {0, 0, 57, 17},    .caption = "始角：",        .tabOrder = 0,           .handler = on(&TForm1::RadioButton4Click)},
      {.control = &ComboBox6,    .name = "ComboBox6",    .parent = "Panel4", .bounds = {58, 0, 119, 21},                              .tabOrder = 1, .tag = 4, .handler = on(&TForm1::ComboBox6Change)},
      {.control = &Label2,       .name = "Label2",       .parent = "Panel4", .bounds = {5, 24, 52, 13},   .caption = "円弧角："},
      {.control = &ComboBox7,    .name = "ComboBox7",    .parent = "Panel4", .bounds = {58, 20, 119, 21},                             .tabOrder = 2, .tag = 6, .handler = on(&TForm1::ComboBox7Change)},
      {.control = &Label6,       .name = "Label6",       .parent = "Panel5", .bounds = {0, 4, 85, 13},    .caption = "多重 分割数："},
      {.control = &ComboBox8,    .name = "ComboBox8",    .parent = "Panel5", .bounds = {88, 0, 73, 21},                               .tabOrder = 0, .tag = 7, .handler = on(&TForm1::ComboBox8Change)},
      {.control = &Label4,       .name = "Label4",       .parent = "Panel5", .bounds = {0, 24, 39, 13},   .caption = "傾き："},
      {.control = &ComboBox9,    .name = "ComboBox9",    .parent = "Panel5", .bounds = {42, 20, 119, 21},                             .tabOrder = 1, .tag = 8, .handler = on(&TForm1::ComboBox9Change)},
      {.control = &Button1,      .name = "Button1",      .parent = "Panel6", .bounds = {0, 4, 73, 33},    .caption = "設定(&S)",      .tabOrder = 0,           .handler = on(&TForm1::Button1Click)},
      {.control = &Button2,      .name = "Button2",      .parent = "Panel6", .bounds = {80, 4, 81, 33},   .caption = "閉じる(&X)",    .tabOrder = 1,           .handler = on(&TForm1::Button2Click)},
  };
  // clang-format on
  ui::BuildLayout(*this, layout);
  // The boxes take any text, typed or pasted, as the parameter file does: the control's default
  // limit would cut it at 30000 characters.
  for (const ComboKind& c : kCombos) SendMessageW((this->*c.combo).Handle(), CB_LIMITTEXT, 0, 0);
  RadioButton1.SetMark(true);  // checked at design
  RadioButton3.SetMark(true);
  Timer1.Name = "Timer1";
  Timer1.Create(*this);
  Timer1.SetInterval(kPollInterval);
  Timer1.onTimer = [this] { Timer1Timer(); };
}

// ---- Start and stop --------------------------------------------------------------------------

// The palette is shown at start: refuse a second instance, then load and show the stored data.
void TForm1::FormShow() {
  os::Path exe = os::ExecutablePath();
  FeedbackFileAge.reset();
  LastSyncTime = os::Now();
  InstanceCount = 0;
  // A count cut short (out of memory) cannot rule out a running palette: refuse as for one.
  if (!EnumWindows(&ui::WindowEnumProc<&CountSameCaptionWindows>, reinterpret_cast<LPARAM>(this))) {
    InstanceCount = 2;
  }
  if (InstanceCount >= 2) {
    Close();
    return;
  }
  ReadSettingsFile(Unit2z::SettingsPathFor(exe));
  ArrangePalette();
  BringOntoScreenIfLost();  // with the size the arrangement gave it
  ReadParameterFile(ParameterFilePath);
  heldTicksLeft_ = settingsHeld_ || parametersHeld_ ? kHeldFileTicks : 0;
  ShowParameters();  // an edit: it starts the poll
}

// The palette closes, by any means: the first instance saves the settings and ends the program
// there. Everything the run keeps is in its files by then (the settings file flushed, the
// parameter file written at every edit and in the system's hands) and no other thread runs;
// destroying the windows would free every entry of the combo boxes' lists one by one, and the
// store its strings, which after a list of a million entries takes most of a second for what the
// system does at once when the process ends.
void TForm1::FormClose() {
  Timer1.SetEnabled(false);
  if (InstanceCount == 1) {
    SaveSettings();
    ExitProcess(0);
  }
}

void TForm1::SaveSettings() {
  if (InstanceCount == 1) WriteSettingsFile(Unit2z::SettingsPathFor(os::ExecutablePath()));
}

// The settings button: edit the presets in the dialog; rearrange after OK.
void TForm1::Button1Click() {
  Timer1.SetEnabled(false);
  for (int k = 1; k <= Unit2z::kKindCount; ++k) Form2->CurrentValues[k] = Parameters.Text(k);
  Form2->ShowModal();
  // Presets made while the settings file was still held win over it: it is kept as found, under
  // a backup name, when the close replaces it. Nothing was read, so the store was empty before.
  bool presetsMade = Unit2z::ScreenType != 0;
  for (int k = 1; k <= Unit2z::kKindCount; ++k)
    presetsMade = presetsMade || Unit2z::PresetCount[k] != 0;
  if (Form2->Accepted && settingsHeld_ && presetsMade) {
    settingsHeld_ = false;
    settingsReadStopped_ = true;
  }
  if (Form2->Accepted) ArrangePalette();
  Timer1.SetInterval(kPollInterval);
  Timer1.SetEnabled(true);
}

// The close button closes the palette like its close box.
void TForm1::Button2Click() { Close(); }

// ---- Layout and display ----------------------------------------------------------------------

void TForm1::ArrangePalette() {
  RECT outer = WindowRect();
  SIZE client = ClientSize();
  int frameW = ui::SpanOf(outer.left, outer.right) - client.cx;
  int frameH = ui::SpanOf(outer.top, outer.bottom) - client.cy;
  ui::Panel* panels[] = {&Panel1, &Panel2, &Panel3, &Panel4, &Panel5, &Panel6};
  bool horizontal = Unit2z::ScreenType == 0;
  int x = 0, y = 0, width = 0, height = 0;
  for (ui::Panel* p : panels) {
    RECT b = p->Bounds();
    int w = b.right - b.left, h = b.bottom - b.top;
    if (b.left != x || b.top != y) p->SetPosition(x, y);
    if (horizontal) {
      x += w;
      width += w;
      height = h > height ? h : height;
    } else {
      y += h;
      height += h;
      width = w > width ? w : width;
    }
  }
  SetWindowSize(width + frameW, height + frameH);

  for (const ComboKind& c : kCombos) {
    (this->*c.combo)
        .SetItems(Unit2z::kUnspecified, Unit2z::PresetList[c.kind], Unit2z::PresetCount[c.kind]);
  }
}

// The texts, the radio marks set once, and the modes as the marks show them (any mode other
// than 0 is the second alternative; the end-angle or arc-angle pair brings its start angle),
// written once (not while the parameter file is held unread).
void TForm1::ShowParameters() {
  for (const ComboKind& c : kCombos) (this->*c.combo).SetText(Parameters.Text(c.kind));
  auto show = [this] {
    Parameters.RadiusMode = Parameters.RadiusMode == 0 ? 0 : 1;
    Parameters.AngleMode = Parameters.AngleMode == 0 ? 0 : 1;
    RadioButton1.SetMark(Parameters.RadiusMode == 0);
    RadioButton2.SetMark(Parameters.RadiusMode == 1);
    RadioButton3.SetMark(Parameters.AngleMode == 0);
    RadioButton4.SetMark(Parameters.AngleMode == 1);
    Parameters.Text(4) = (Parameters.AngleMode == 0 ? ComboBox4 : ComboBox6).Text();
  };
  Edit(show, false);
}

// ---- Editing ---------------------------------------------------------------------------------

// Every edit stops the poll, changes the parameter set (and with it, for some, the mode and the
// radio buttons), writes the parameter file and starts the poll again. A radio button that
// becomes checked runs its own click handler, an edit inside this one: only the outermost edit
// writes and restarts the poll, so that the file never pairs a new mode with an old text. The
// user's edit wins over a parameter file still held unread: from then on it is written.
template <class Change>
void TForm1::Edit(Change change, bool byUser) {
  struct Depth {
    int& n;
    explicit Depth(int& d) : n(++d) {}
    ~Depth() { --n; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth(editDepth_);
  if (depth.n > 1) {
    change();
    return;
  }
  Timer1.SetEnabled(false);
  // A show cut short before it read the parameter file: the edit goes into what the file holds,
  // never over defaults the file did not have.
  if (!parametersRead_) ReadParameterFile(ParameterFilePath);
  change();
  if (byUser) parametersHeld_ = false;
  if (!parametersHeld_) WriteParameterFile(ParameterFilePath);
  Timer1.SetEnabled(true);
}

// X radius typed or picked: the text alone.
void TForm1::ComboBox1Change() {
  Edit([this] { Parameters.Text(1) = ComboBox1.Text(); });
}

// Flatness typed or picked: flatness is the radius mode in force.
void TForm1::ComboBox2Change() {
  Edit([this] {
    Parameters.RadiusMode = 0;
    RadioButton1.SetChecked(true);
    Parameters.Text(2) = ComboBox2.Text();
  });
}
// Y radius typed or picked: the Y radius is the radius mode in force.
void TForm1::ComboBox3Change() {
  Edit([this] {
    Parameters.RadiusMode = 1;
    RadioButton2.SetChecked(true);
    Parameters.Text(3) = ComboBox3.Text();
  });
}

// Start angle of the end-angle pair: that pair is in force.
void TForm1::ComboBox4Change() {
  Edit([this] {
    Parameters.AngleMode = 0;
    RadioButton3.SetChecked(true);
    RadioButton4.SetChecked(false);
    Parameters.Text(4) = ComboBox4.Text();
  });
}
// End angle: the end-angle pair is in force, with its own start angle.
void TForm1::ComboBox5Change() {
  Edit([this] {
    Parameters.AngleMode = 0;
    RadioButton3.SetChecked(true);
    RadioButton4.SetChecked(false);
    Parameters.Text(4) = ComboBox4.Text();
    Parameters.Text(5) = ComboBox5.Text();
  });
}

// Start angle of the arc-angle pair: that pair is in force.
void TForm1::ComboBox6Change() {
  Edit([this] {
    Parameters.AngleMode = 1;
    RadioButton3.SetChecked(false);
    RadioButton4.SetChecked(true);
    Parameters.Text(4) = ComboBox6.Text();
  });
}
// Arc angle: the arc-angle pair is in force, with its own start angle.
void TForm1::ComboBox7Change() {
  Edit([this] {
    Parameters.AngleMode = 1;
    RadioButton3.SetChecked(false);
    RadioButton4.SetChecked(true);
    Parameters.Text(4) = ComboBox6.Text();
    Parameters.Text(6) = ComboBox7.Text();
  });
}

// Split count typed or picked: the text alone.
void TForm1::ComboBox8Change() {
  Edit([this] { Parameters.Text(7) = ComboBox8.Text(); });
}
// Tilt typed or picked: the text alone.
void TForm1::ComboBox9Change() {
  Edit([this] { Parameters.Text(8) = ComboBox9.Text(); });
}

// Flatness checked: its radius mode; the texts stay.
void TForm1::RadioButton1Click() {
  Edit([this] { Parameters.RadiusMode = 0; });
}
// Y radius checked: its radius mode; the texts stay.
void TForm1::RadioButton2Click() {
  Edit([this] { Parameters.RadiusMode = 1; });
}

// End-angle pair checked: its angle mode, the other button off, its start angle.
void TForm1::RadioButton3Click() {
  Edit([this] {
    Parameters.AngleMode = 0;
    RadioButton4.SetChecked(false);
    Parameters.Text(4) = ComboBox4.Text();
  });
}
// Arc-angle pair checked: its angle mode, the other button off, its start angle.
void TForm1::RadioButton4Click() {
  Edit([this] {
    Parameters.AngleMode = 1;
    RadioButton3.SetChecked(false);
    Parameters.Text(4) = ComboBox6.Text();
  });
}

// ---- Feedback --------------------------------------------------------------------------------

// About once a second: take over values the drawing command wrote back, when they are newer.
// A tick that finds nothing to do costs one query of the feedback file's age; the timer then
// runs on as it is. A file held at the start is tried again first, while it is unread.
void TForm1::Timer1Timer() {
  if (heldTicksLeft_ > 0) ReadHeldFiles();
  if (!ParameterWriteOwed) {
    std::optional<os::FileMark> mark = os::GetFileMark(FeedbackFilePath);
    if (!mark || mark == FeedbackFileAge) return;
  }
  Timer1.SetEnabled(false);
  Timer1.SetInterval(kBusyInterval);
  if (ParameterWriteOwed) WriteParameterFile(ParameterFilePath);
  if (ReadFeedbackFile() && Feedback.TimeStamp > LastSyncTime) {
    // Setting a text runs no change handler: the modes and radio buttons stay.
    for (const FeedbackRoute& r : kFeedbackRoutes) {
      (this->*r.combo).SetText(Feedback.*r.text);
      if (r.alsoShownIn) (this->*r.alsoShownIn).SetText(Feedback.*r.text);
    }
    for (const FeedbackRoute& r : kFeedbackRoutes)
      Parameters.Text(r.kind) = (this->*r.combo).Text();
    parametersHeld_ = false;  // the drawing command's newer values win, as an edit does
    WriteParameterFile(ParameterFilePath);
    LastSyncTime = os::Now();
  }
  Timer1.SetInterval(kPollInterval);
  Timer1.SetEnabled(true);
}

// ---- Files -----------------------------------------------------------------------------------

// One try at each file still held: once read, it is shown as at the start (the lists, the
// arrangement and the stored positions; the parameters, written back once as at the start).
void TForm1::ReadHeldFiles() {
  --heldTicksLeft_;
  if (settingsHeld_) {
    ReadSettingsFile(Unit2z::SettingsPathFor(os::ExecutablePath()), kOneTry);
    if (!settingsHeld_) {
      ArrangePalette();
      BringOntoScreenIfLost();
    }
  }
  if (parametersHeld_) {
    Unit2z::ParameterSet read;
    if (Unit2z::ReadParameters(ParameterFilePath, read, kOneTry) != Unit2z::ParameterRead::Held) {
      parametersHeld_ = false;
      Parameters = read;
      ShowParameters();
    }
  }
  if (!settingsHeld_ && !parametersHeld_) heldTicksLeft_ = 0;
}

// The dialog keeps the position read until it is shown, where it comes onto the screen: a run
// that never shows it writes back what it read.
void TForm1::ReadSettingsFile(const os::Path& path, const os::OpenPolicy& policy) {
  Unit2z::ReadResult read = Unit2z::ReadSettings(
      path,
      [this](Unit2z::Position which, std::int32_t v) {
        ui::Form& form =
            which <= Unit2z::Position::PaletteTop ? static_cast<ui::Form&>(*this) : *Form2;
        RECT r = form.WindowRect();
        bool left = which == Unit2z::Position::PaletteLeft || which == Unit2z::Position::DialogLeft;
        form.SetWindowPosition(left ? v : r.left, left ? r.top : v);
      },
      policy);
  settingsReadStopped_ = read == Unit2z::ReadResult::Stopped;
  settingsHeld_ = read == Unit2z::ReadResult::Held;
}

// A file whose reading stopped holds more than the store: it is kept under a backup name before
// it is replaced, and stays as it is when it cannot be kept. A file still held unread stays as it
// is: the store holds none of it.
void TForm1::WriteSettingsFile(const os::Path& path) {
  if (settingsHeld_) return;
  if (settingsReadStopped_) {
    if (!Unit2z::KeepAsBackup(path)) return;
    settingsReadStopped_ = false;
  }
  RECT p = WindowRect();
  RECT d = Form2->WindowRect();
  Unit2z::WriteSettings(path, Unit2z::WindowPositions{p.left, p.top, d.left, d.top});
}

void TForm1::ReadParameterFile(const os::Path& path) {
  parametersRead_ = true;
  parametersHeld_ =
      Unit2z::ReadParameters(path, Parameters, os::kWaitOutHolder) == Unit2z::ParameterRead::Held;
}

void TForm1::WriteParameterFile(const os::Path& path) {
  ParameterWriteOwed = !Unit2z::WriteParameters(path, Parameters);
}

bool TForm1::ReadFeedbackFile() {
  return Unit2z::ReadFeedback(FeedbackFilePath, FeedbackFileAge, Feedback);
}
