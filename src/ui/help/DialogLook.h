#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSize>

#include "transmit/TBitBtn.h"

namespace vorel::ui {

using transmit::BitBtnKind;

// Gives a button the caption, icon and size of its kind.
void SetUpBitBtn(QPushButton& button, BitBtnKind kind);

// Makes the dialog non-resizable at its layout's size, never smaller than least.
void FixDialogSize(QDialog& dialog, QSize least);

// Gives a text area the button-face background of the window around it.
void SetButtonFaceBase(QWidget& textArea);

// Escape presses cancel when it is shown; true when the key was used.
bool PressCancelOnEscape(const QKeyEvent& event, QPushButton& cancel);

}  // namespace vorel::ui
