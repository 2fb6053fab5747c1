/*
 * Builds a grid of radio buttons whose button-group ids equal their positions, so checkedId and
 * idClicked already speak in positions and need no lookup.
 */
#include "ui/dialogs/TRadioGroup.h"

namespace vorel::ui {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent) {
  setLayout(&FLayout);
  const int count = static_cast<int>(items.size());
  // Rounded up, so the last column may be shorter: 7 items in 2 columns give (7 + 2 - 1) / 2 = 4
  // rows, and item 5 lands in row 1 of column 1.
  const int perColumn = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    auto& item = FItems.emplace_back(std::make_unique<QRadioButton>(items[i], this));
    FButtons.addButton(item.get(), i);
    FLayout.addWidget(item.get(), i % perColumn, i / perColumn);
  }
  connect(&FButtons, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

int TRadioGroup::ItemIndex() const {
  return FButtons.checkedId();
}

void TRadioGroup::SetItemIndex(int position) {
  if (position < 0 || position >= Count()) return;
  FItems[static_cast<std::size_t>(position)]->setChecked(true);
}

void TRadioGroup::ClearItemIndex() {
  // An exclusive group keeps one checked: the rule is lifted while all go off.
  FButtons.setExclusive(false);
  for (const auto& item : FItems) item->setChecked(false);
  FButtons.setExclusive(true);
}

QRadioButton& TRadioGroup::Item(int position) {
  return *FItems.at(static_cast<std::size_t>(position));
}

}  // namespace vorel::ui
