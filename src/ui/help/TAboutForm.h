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

 protected:
  // OK takes the focus at every showing, so Enter closes the window; the
  // text is scrolled with its scroll bar, or with the keys after a click.
  void showEvent(QShowEvent* event) override;

 private:
  QVBoxLayout FLayout;

 public:
  QPlainTextEdit AboutMemo;
  QPushButton OkBitBtn;
};

}  // namespace vorel::ui
