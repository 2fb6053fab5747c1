#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorel::ui {

// A scrolling description of the program and its features.
class TAboutForm : public QDialog {
 public:
  explicit TAboutForm(QWidget* parent = nullptr);

 private:
  QVBoxLayout FLayout;

 public:
  QPlainTextEdit AboutMemo;
  QPushButton OkBitBtn;
};

}  // namespace vorel::ui
