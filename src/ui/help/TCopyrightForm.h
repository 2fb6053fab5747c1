#pragma once

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "ui/help/SvgPicture.h"

namespace vorel::ui {

// The program's logo, its version line and a short notice.
class TCopyrightForm : public QDialog {
 public:
  explicit TCopyrightForm(QWidget* parent = nullptr);

 private:
  QVBoxLayout FLayout;

 public:
  QFrame CopyrightPanel;

 private:
  QGridLayout FPanelLayout;  // after the panel: it must go first, the panel does not own it then

 public:
  SvgPicture ProgramIcon;
  QLabel VersionLabel;
  std::array<QLabel, 3> NoticeLabels;
  QPushButton OKButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();
};

}  // namespace vorel::ui
