#pragma once

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <memory>
#include <vector>

namespace vorel::ui {

// A captioned group of radio buttons addressed by position (counted from 0),
// as the dialogs' position tables number them. With several columns the items
// fill the first column from top to bottom, then the next.
class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& caption, const QStringList& items, int columns = 1, QWidget* parent = nullptr);

  // The checked position, or -1 while none is checked.
  int ItemIndex() const;
  // Checks the item at position; a position outside the items leaves the selection as it was.
  void SetItemIndex(int position);
  // Checks none, for a setting the items do not hold.
  void ClearItemIndex();
  // The radio button at position (0 <= position < Count()), for its hint.
  QRadioButton& Item(int position);
  int Count() const { return static_cast<int>(FItems.size()); }

 signals:
  // The user clicked the item at position.
  void Clicked(int position);

 private:
  QGridLayout FLayout;
  QButtonGroup FButtons;
  std::vector<std::unique_ptr<QRadioButton>> FItems;
};

}  // namespace vorel::ui
