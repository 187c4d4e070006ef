#include "ui/Layout.h"

#include <algorithm>
#include <map>
#include <vector>

namespace ui {

void BuildLayout(Form& form, std::span<const ControlRow> rows) {
  for (const ControlRow& r : rows) {
    Control& c = *r.control;
    c.Name = r.name;
    if (r.handler) c.BindEvent(form.HandlerOf(c, r.handler));
    CreateArgs args{r.bounds.left, r.bounds.top, r.bounds.width, r.bounds.height,
                    r.caption,     r.tag,        r.tabOrder >= 0};
    Control* parent = r.parent.empty() ? &form : form.FindComponent(r.parent);
    if (auto* pages = dynamic_cast<PageControl*>(parent)) {
      auto& sheet = dynamic_cast<TabSheet&>(c);
      sheet.Create(*pages->Parent(), args);
      pages->AddSheet(sheet);
    } else {
      c.Create(*static_cast<Container*>(parent), args);
    }
    if (dynamic_cast<PageControl*>(&c)) form.AddKeyHandler(c);
  }
  // The dialog manager walks children in z-order, and each new child goes below its siblings.
  // Where every parent's tab stops stand in the table in tab order, creation order is tab order
  // already; otherwise put each parent's tab stops in tab order.
  std::map<std::string_view, int> lastTab;
  bool inOrder = true;
  for (const ControlRow& r : rows) {
    if (r.tabOrder < 0) continue;
    auto [it, first] = lastTab.try_emplace(r.parent, r.tabOrder);
    if (!first && r.tabOrder < it->second) inOrder = false;
    it->second = r.tabOrder;
  }
  if (inOrder) return;
  std::vector<const ControlRow*> order;
  for (const ControlRow& r : rows) {
    if (r.tabOrder >= 0) order.push_back(&r);
  }
  std::stable_sort(order.begin(), order.end(), [](const ControlRow* a, const ControlRow* b) {
    return a->tabOrder < b->tabOrder;
  });
  for (const ControlRow* r : order) {
    SetWindowPos(r->control->Handle(), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

}  // namespace ui
