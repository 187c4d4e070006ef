// The settings dialog: the screen type and the eight preset lists.
#pragma once

#include <array>
#include <string>

#include "ui/Form.h"

class TForm2 : public ui::Form {
 public:
  TForm2();
  void CreateEditor(HWND owner);

  void FormShow();
  void FormClose();

  bool Accepted = false;
  std::array<std::string, 9> CurrentValues;  // by kind, 1 to 8
};

extern TForm2* Form2;
