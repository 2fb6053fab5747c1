#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdint>

namespace vorel::ui {

// The help page window: a fixed 13-line text area showing the page of HelpTopic.
class TMore2Form : public QDialog {
 public:
  explicit TMore2Form(QWidget* parent = nullptr);

  // The page to show; set by the index before it shows this window, and
  // kept as the last page shown.
  std::uint8_t HelpTopic = 0;

  QPlainTextEdit HelpMemo;
  QPushButton ContinueBitBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();
};

}  // namespace vorel::ui
