// The editable drop-down combo box of the palette.
#pragma once

#include "ui/Completion.h"
#include "ui/Controls.h"

namespace ui {

class ComboBox : public Control {
 public:
  void Create(Container& parent, const CreateArgs& args) override;
  void BindEvent(std::function<void()> f) override { onChange = std::move(f); }
  void Command(WORD code) override;
  void MeasureItem(MEASUREITEMSTRUCT* mis) override;
  void DrawItem(const DRAWITEMSTRUCT* dis) override;

  // Runs on every edit of the text by the user and every change of the selected entry.
  std::function<void()> onChange;

  std::string Text() const;
  void SetText(std::string_view text);  // runs no change event
  // Replaces the list; the text shown stays and no change event runs. The box refers to rest
  // rather than copying it (nine boxes of 32767 presets would copy 7 MiB): rest outlives the box
  // and SetItems runs again whenever rest changes, as with the preset store's lists.
  void SetItems(std::string_view first, const std::vector<std::string>& rest, int restCount);
  // Puts the entries not yet there into the control's own list, at once.
  void EnsureListed();
  // A step of idle time: a few more entries into the list of the first box still being filled,
  // then into its completion index. False when every box's list and index are complete.
  static bool ListInIdleTime();
  ~ComboBox() override;

 private:
  static LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);  // runs inside ui::WindowProc
  void Complete();
  void CorrectHeight(int height);
  // Adds up to count entries after those listed; false once the list holds them all.
  bool ListMore(std::size_t count);
  // Decodes up to count more entries into the completion index; false once it is built.
  bool IndexMore(std::size_t count);
  // The exact bytes of the list: the first entry, then those of the caller's list.
  struct Items {
    std::string first;
    const std::vector<std::string>* rest = nullptr;  // nullptr: no list given yet
    std::size_t restCount = 0;
    std::size_t size() const {
      return rest ? 1 + (restCount < rest->size() ? restCount : rest->size()) : 0;
    }
    const std::string& operator[](std::size_t i) const { return i == 0 ? first : (*rest)[i - 1]; }
  };
  Items items_;
  // items_ decoded and folded for completion, built in idle time after the list, or at the first
  // completion after a change.
  CompletionIndex completion_;
  std::string text_;  // the text last set, and its wide form
  std::wstring wide_;
  int closedHeight_ = 0;
  HWND edit_ = nullptr;
  WNDPROC editProc_ = nullptr;  // the edit field's own procedure
  bool typing_ = false;         // inside a typed character: completion may run
  bool settingText_ = false;
  std::size_t listed_ = 0;  // the first entries of items_ that the control's list holds
  HWND list_ = nullptr;     // the control's list window
};

}  // namespace ui
