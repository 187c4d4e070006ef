// A form's controls as a table: one row per control, created in table order.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "ui/Form.h"

namespace ui {

// One row of a form's layout table: the control, the name it is found by, the container it goes
// into (a name from an earlier row; empty for the form; rows under a page control become its
// sheets), its bounds in that container, its caption, its place in the container's keyboard order
// (-1: not a tab stop), its tag and its main event (click, change), which runs as a handler of
// the form under the row's name (Form::RunHandler).
struct ControlRow {
  struct Box {
    int left = 0, top = 0, width = 0, height = 0;
  };
  Control* control = nullptr;
  std::string name{};
  std::string parent{};
  Box bounds{};
  std::string caption{};
  int tabOrder = -1;
  int tag = 0;
  std::function<void()> handler{};
};

// Creates every control of a layout table, in table order, and puts the tab order of each
// parent's children in the order of their tabOrder column.
void BuildLayout(Form& form, std::span<const ControlRow> rows);

}  // namespace ui
