#pragma once

#include <QDialog>
#include <QPushButton>
#include <QSize>

namespace vorel::ui {

// The glyph kinds of the program's buttons; each gives its caption and icon.
enum class BitBtnKind { Ok, Cancel };

// Gives a button the caption, icon and size of its kind.
void SetUpBitBtn(QPushButton& button, BitBtnKind kind);

// Makes the dialog non-resizable at its layout's size, never smaller than least.
void FixDialogSize(QDialog& dialog, QSize least);

}  // namespace vorel::ui
