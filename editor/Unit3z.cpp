#include "editor/Unit3z.h"

#include "palette/Unit1z.h"

TForm2* Form2 = nullptr;

TForm2::TForm2() {
  onShow = [this] { FormShow(); };
  onClose = [this] { FormClose(); };
}

void TForm2::CreateEditor(HWND owner) {
  CreateForm(ui::FormStyle{kPaletteCaption, 193, 115, 338, 283, false, owner});
}

// Every showing starts from the store and the palette's values.
void TForm2::FormShow() { Accepted = false; }

void TForm2::FormClose() {}
