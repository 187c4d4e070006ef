// The program's main block: the palette and its settings dialog, then the message loop.
#include <windows.h>

#include "editor/Unit3z.h"
#include "palette/Unit1z.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  static TForm1 palette;
  static TForm2 editor;
  Form1 = &palette;
  Form2 = &editor;
  palette.CreatePalette();
  editor.CreateEditor(palette.Handle());
  palette.Show();
  return ui::RunMessageLoop();
}
