#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSize>

namespace vorel::ui {

// The glyph kinds of the program's buttons; each gives its caption and icon.
enum class BitBtnKind { Ok, Cancel };

// Gives a button the caption, icon and size of its kind.
void SetUpBitBtn(QPushButton& button, BitBtnKind kind);

// Makes the dialog non-resizable at its layout's size, never smaller than least.
void FixDialogSize(QDialog& dialog, QSize least);

// Gives a text area the button-face background of the window around it.
void SetButtonFaceBase(QWidget& textArea);

// Escape presses cancel when it is shown; true when the key was used.
bool PressCancelOnEscape(const QKeyEvent& event, QPushButton& cancel);

}  // namespace vorel::ui
