#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/help/SvgPicture.h"

namespace vorel::ui {

// The schematic of the transmitter interface and how to wire it.
class TInterfaceForm : public QDialog {
 public:
  explicit TInterfaceForm(QWidget* parent = nullptr);

 private:
  QVBoxLayout FLayout;

 public:
  SvgPicture Image1;
  QTextEdit Memo1;
  QPushButton OkBitBtn;
};

}  // namespace vorel::ui
