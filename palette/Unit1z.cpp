#include "palette/Unit1z.h"

#include "editor/Unit3z.h"
#include "os/Clock.h"
#include "os/Program.h"
#include "os/Text.h"
#include "store/SettingsFile.h"
#include "store/Unit2z.h"

TForm1* Form1 = nullptr;

namespace {

using Row = ui::ControlRow<TForm1>;
#define M(name) &TForm1::name, #name

// The palette's layout: control, parent, position, size, caption, tab order, tag, handler.
const Row kLayout[] = {
    {M(Panel1), "", 0, 0, 129, 43, nullptr, 0, 0, nullptr},
    {M(Panel2), "", 0, 48, 201, 43, nullptr, 1, 0, nullptr},
    {M(Panel3), "", 0, 96, 185, 43, nullptr, 2, 0, nullptr},
    {M(Panel4), "", 0, 144, 185, 43, nullptr, 3, 0, nullptr},
    {M(Panel5), "", 0, 192, 169, 43, nullptr, 4, 0, nullptr},
    {M(Panel6), "", 0, 240, 169, 43, nullptr, 5, 0, nullptr},
    {M(Label3), "Panel1", 5, 1, 46, 13, "X半径：", -1, 0, nullptr},
    {M(ComboBox1), "Panel1", 2, 16, 119, 21, "ComboBox1", 0, 1, &TForm1::ComboBox1Change},
    {M(RadioButton1), "Panel2", 0, 0, 73, 17, "偏平率：", 0, 0, &TForm1::RadioButton1Click},
    {M(ComboBox2), "Panel2", 74, 0, 119, 21, "ComboBox2", 1, 2, &TForm1::ComboBox2Change},
    {M(RadioButton2), "Panel2", 0, 24, 65, 17, "Y半径：", 2, 0, &TForm1::RadioButton2Click},
    {M(ComboBox3), "Panel2", 74, 20, 119, 21, "ComboBox3", 3, 3, &TForm1::ComboBox3Change},
    {M(RadioButton3), "Panel3", 0, 0, 57, 17, "始角：", 0, 0, &TForm1::RadioButton3Click},
    {M(ComboBox4), "Panel3", 58, 0, 119, 21, "ComboBox4", 1, 4, &TForm1::ComboBox4Change},
    {M(Label1), "Panel3", 18, 24, 39, 13, "終角：", -1, 0, nullptr},
    {M(ComboBox5), "Panel3", 58, 20, 119, 21, "ComboBox5", 2, 5, &TForm1::ComboBox5Change},
    {M(RadioButton4), "Panel4", 0, 0, 57, 17, "始角：", 0, 0, &TForm1::RadioButton4Click},
    {M(ComboBox6), "Panel4", 58, 0, 119, 21, "ComboBox6", 1, 4, &TForm1::ComboBox6Change},
    {M(Label2), "Panel4", 5, 24, 52, 13, "円弧角：", -1, 0, nullptr},
    {M(ComboBox7), "Panel4", 58, 20, 119, 21, "ComboBox7", 2, 6, &TForm1::ComboBox7Change},
    {M(Label6), "Panel5", 0, 4, 85, 13, "多重 分割数：", -1, 0, nullptr},
    {M(ComboBox8), "Panel5", 88, 0, 73, 21, "ComboBox8", 0, 7, &TForm1::ComboBox8Change},
    {M(Label4), "Panel5", 0, 24, 39, 13, "傾き：", -1, 0, nullptr},
    {M(ComboBox9), "Panel5", 42, 20, 119, 21, "ComboBox9", 1, 8, &TForm1::ComboBox9Change},
    {M(Button1), "Panel6", 0, 4, 73, 33, "設定(&S)", 0, 0, &TForm1::Button1Click},
    {M(Button2), "Panel6", 80, 4, 81, 33, "閉じる(&X)", 1, 0, &TForm1::Button2Click},
};
#undef M

// The combo boxes and the kind each one shows, in the order they are filled and shown; the two
// start-angle boxes share kind 4.
struct ComboKind {
  ui::ComboBox TForm1::*combo;
  int kind;
};
constexpr ComboKind kCombos[] = {
    {&TForm1::ComboBox1, 1}, {&TForm1::ComboBox2, 2}, {&TForm1::ComboBox3, 3},
    {&TForm1::ComboBox4, 4}, {&TForm1::ComboBox6, 4}, {&TForm1::ComboBox5, 5},
    {&TForm1::ComboBox7, 6}, {&TForm1::ComboBox8, 7}, {&TForm1::ComboBox9, 8}};

// Where each feedback text goes, and the box it is taken back from; no split count comes back.
struct FeedbackRoute {
  std::string Unit2z::FeedbackRecord::*text;
  ui::ComboBox TForm1::*combo;
  ui::ComboBox TForm1::*alsoShownIn;
  int kind;
};
using FR = Unit2z::FeedbackRecord;
constexpr FeedbackRoute kFeedbackRoutes[] = {
    {&FR::XRadius, &TForm1::ComboBox1, nullptr, 1},
    {&FR::Flatness, &TForm1::ComboBox2, nullptr, 2},
    {&FR::YRadius, &TForm1::ComboBox3, nullptr, 3},
    {&FR::StartAngle, &TForm1::ComboBox4, &TForm1::ComboBox6, 4},
    {&FR::EndAngle, &TForm1::ComboBox5, nullptr, 5},
    {&FR::ArcAngle, &TForm1::ComboBox7, nullptr, 6},
    {&FR::Tilt, &TForm1::ComboBox9, nullptr, 8}};

constexpr unsigned kPollInterval = 1000;
constexpr unsigned kBusyInterval = 100000;  // while a tick runs, or after one was cut short

// Counts each visible, unowned top-level window titled with the palette's caption.
BOOL CALLBACK CountSameCaptionWindows(HWND hwnd, LPARAM) {
  if (GetWindow(hwnd, GW_OWNER)) return TRUE;
  // The starting palette is not shown yet: it counts in place of an application window, so
  // that a refused start never flashes on screen.
  if (hwnd != Form1->Handle() && !IsWindowVisible(hwnd)) return TRUE;
  // Read as UTF-16 and compared as CP932, so that the test holds whatever the system locale.
  int n = GetWindowTextLengthW(hwnd);
  std::wstring title(static_cast<std::size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd, title.data(), n + 1);
  title.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  if (os::WideToCp932(title) == kPaletteCaption) ++Form1->InstanceCount;
  return TRUE;
}

}  // namespace

TForm1::TForm1() {
  onShow = [this] { FormShow(); };
  onClose = [this] { FormClose(); };
  onEndSession = [this] { SaveSettings(); };
}

void TForm1::CreatePalette() {
  CreateForm(ui::FormStyle{kPaletteCaption, 196, 104, 215, 309, true, nullptr});
  ui::BuildLayout<TForm1>(*this, kLayout);
  RadioButton1.SetMark(true);  // checked at design
  RadioButton3.SetMark(true);
  Timer1.Create(*this);
  Timer1.SetInterval(kPollInterval);
  Timer1.onTimer = [this] { Timer1Timer(); };
}

// ---- Start and stop --------------------------------------------------------------------------

// The palette is shown at start: refuse a second instance, then load and show the stored data.
void TForm1::FormShow() {
  os::Path exe = os::ExecutablePath();
  Unit2z::BaseFolder = exe.substr(0, exe.find_last_of("\\/") + 1);
  ParameterFilePath = Unit2z::BaseFolder + std::string(Unit2z::kParameterFileName);
  FeedbackFileAge.reset();
  LastSyncTime = os::Now();
  InstanceCount = 0;
  EnumWindows(CountSameCaptionWindows, 0);
  if (InstanceCount >= 2) {
    Close();
    return;
  }
  ReadSettingsFile(Unit2z::SettingsPathFor(exe));
  ArrangePalette();
  ReadParameterFile(ParameterFilePath);
  ShowParameters();
  Timer1.SetInterval(kPollInterval);
  Timer1.SetEnabled(true);
}

// The palette closes, by any means: the first instance saves the settings.
void TForm1::FormClose() {
  Timer1.SetEnabled(false);
  if (InstanceCount == 1) {
    SaveSettings();
    Unit2z::ClearPresetStore();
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
  int frameW = (outer.right - outer.left) - client.cx;
  int frameH = (outer.bottom - outer.top) - client.cy;
  ui::Panel* panels[] = {&Panel1, &Panel2, &Panel3, &Panel4, &Panel5, &Panel6};
  bool horizontal = Unit2z::ScreenType == 0;
  int x = 0, y = 0, width = 0, height = 0;
  for (ui::Panel* p : panels) {
    RECT b = p->Bounds();
    int w = b.right - b.left, h = b.bottom - b.top;
    p->SetPosition(x, y);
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

void TForm1::ShowParameters() {
  for (const ComboKind& c : kCombos) (this->*c.combo).SetText(Parameters.Text(c.kind));
  for (ui::RadioButton* r : {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4}) {
    r->SetChecked(false);
  }
  // All four are unchecked now, so checking runs their click handlers, which write the file.
  (Parameters.RadiusMode == 0 ? RadioButton1 : RadioButton2).SetChecked(true);
  (Parameters.AngleMode == 0 ? RadioButton3 : RadioButton4).SetChecked(true);
}

// ---- Editing ---------------------------------------------------------------------------------

// Every edit stops the poll, changes the parameter set (and with it, for some, the mode and the
// radio buttons), writes the parameter file and starts the poll again. A radio button that
// becomes checked runs its own click handler.
template <class Change>
void TForm1::Edit(Change change) {
  Timer1.SetEnabled(false);
  change();
  WriteParameterFile(ParameterFilePath);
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
void TForm1::Timer1Timer() {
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
    WriteParameterFile(ParameterFilePath);
    LastSyncTime = os::Now();
  }
  Timer1.SetInterval(kPollInterval);
  Timer1.SetEnabled(true);
}

// ---- Files -----------------------------------------------------------------------------------

void TForm1::ReadSettingsFile(const os::Path& path) {
  Unit2z::ReadSettings(path, [this](Unit2z::Position which, std::int32_t v) {
    ui::Form& form = which <= Unit2z::Position::PaletteTop ? static_cast<ui::Form&>(*this) : *Form2;
    RECT r = form.WindowRect();
    bool left = which == Unit2z::Position::PaletteLeft || which == Unit2z::Position::DialogLeft;
    form.SetWindowPosition(left ? v : r.left, left ? r.top : v);
  });
}

void TForm1::WriteSettingsFile(const os::Path& path) {
  RECT p = WindowRect();
  RECT d = Form2->WindowRect();
  Unit2z::WriteSettings(path, Unit2z::WindowPositions{p.left, p.top, d.left, d.top});
}

void TForm1::ReadParameterFile(const os::Path& path) { Unit2z::ReadParameters(path, Parameters); }

void TForm1::WriteParameterFile(const os::Path& path) {
  ParameterWriteOwed = !Unit2z::WriteParameters(path, Parameters);
}

bool TForm1::ReadFeedbackFile() {
  return Unit2z::ReadFeedback(Unit2z::BaseFolder + std::string(Unit2z::kFeedbackFileName),
                              FeedbackFileAge, Feedback);
}
