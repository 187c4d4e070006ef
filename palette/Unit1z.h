// The palette window: the drawing parameters in combo boxes, always on top beside the CAD window.
#pragma once

#include <optional>
#include <string>

#include "os/File.h"
#include "store/FeedbackFile.h"
#include "store/ParameterFile.h"
#include "ui/Form.h"

class TForm1 : public ui::Form {
 public:
  TForm1();
  void CreatePalette();

  // Controls, by panel.
  ui::Panel Panel1, Panel2, Panel3, Panel4, Panel5, Panel6;
  ui::Label Label3;
  ui::ComboBox ComboBox1;
  ui::RadioButton RadioButton1, RadioButton2;
  ui::ComboBox ComboBox2, ComboBox3;
  ui::RadioButton RadioButton3;
  ui::ComboBox ComboBox4;
  ui::Label Label1;
  ui::ComboBox ComboBox5;
  ui::RadioButton RadioButton4;
  ui::ComboBox ComboBox6;
  ui::Label Label2;
  ui::ComboBox ComboBox7;
  ui::Label Label6;
  ui::ComboBox ComboBox8;
  ui::Label Label4;
  ui::ComboBox ComboBox9;
  ui::Button Button1, Button2;
  ui::Timer Timer1;

  // Handlers.
  void FormShow();
  void FormClose();
  void Button1Click();  // settings
  void Button2Click();  // close
  void ComboBox1Change();
  void ComboBox2Change();
  void ComboBox3Change();
  void ComboBox4Change();
  void ComboBox5Change();
  void ComboBox6Change();
  void ComboBox7Change();
  void ComboBox8Change();
  void ComboBox9Change();
  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton3Click();
  void RadioButton4Click();
  void Timer1Timer();

  void ArrangePalette();
  void ShowParameters();
  void ReadSettingsFile(const os::Path& path, const os::OpenPolicy& policy = os::kWaitOutHolder);
  void WriteSettingsFile(const os::Path& path);
  void ReadParameterFile(const os::Path& path);
  void WriteParameterFile(const os::Path& path);
  bool ReadFeedbackFile();

  os::Path ParameterFilePath;
  os::Path FeedbackFilePath;
  Unit2z::ParameterSet Parameters;
  std::optional<os::FileMark> FeedbackFileAge;  // nullopt: not read yet, a mark no file has
  double LastSyncTime = 0;
  Unit2z::FeedbackRecord Feedback;
  std::int32_t InstanceCount = 0;
  // The last write of the parameter file failed: it may hold values no longer shown.
  bool ParameterWriteOwed = false;

 private:
  template <class Change>
  void Edit(Change change, bool byUser = true);
  void SaveSettings();
  void ReadHeldFiles();
  int editDepth_ = 0;            // edits running, the outermost first
  bool parametersRead_ = false;  // the parameter file has been read (or found missing)
  // The settings file was not read to its end: it is kept under a backup name before the close
  // replaces it.
  bool settingsReadStopped_ = false;
  // A file another program held past the start's tries: read again at the ticks, one try each,
  // while heldTicksLeft_ lasts. Until the settings file is read the close leaves it as it is;
  // until the parameter file is read, or the user edits, it is not written.
  bool settingsHeld_ = false;
  bool parametersHeld_ = false;
  int heldTicksLeft_ = 0;
};

extern TForm1* Form1;
