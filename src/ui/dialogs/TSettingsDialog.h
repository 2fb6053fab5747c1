#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "ui/dialogs/DialogContext.h"

namespace vorel::ui {

// What a numeric field takes, for its check and its message; unit may be empty.
struct DigitRange {
  std::int32_t Lo, Hi;
  const char* Unit;
};

// What the settings dialogs share: OK and Cancel buttons that run their
// handler and then close with their result if the close check allows it,
// Escape pressing Cancel, the window's close command closing without running
// either handler, and the activation each time the dialog is shown.
class TSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // The answer of the close check: false after an OK that found invalid input.
  bool CloseAllowed = true;

 protected:
  TSettingsDialog(DialogContext& context, QWidget* parent);

  // Makes ok the default button and cancel the one Escape presses; an empty
  // handler closes without doing anything else.
  void WireButtons(QPushButton& ok, std::function<void()> onOk, QPushButton& cancel,
                   std::function<void()> onCancel);

  // OK and Cancel side by side, for the bottom of the dialog's layout.
  QWidget& ButtonBar() { return FButtonBar; }

  // Loads the settings into the controls; runs once per showing.
  virtual void FormActivate() = 0;

  // An "Error" box with the button-face colour and one OK button.
  void ShowError(const QString& text);
  // A "Warning" box, the same way.
  void ShowWarning(const QString& text);
  // Refuses a field's input: "Error" box, focus to the field, the dialog stays open.
  void RefuseField(QLineEdit& field, const QString& text);
  // A digits-only entry within range, else the field refused with message and
  // the range it takes: "Dot length : invalid number (1 to 3599 s)".
  std::optional<std::int32_t> TakeDigits(QLineEdit& field, std::string_view text, const DigitRange& range,
                                         const QString& message);

  // The text of an edit box as the stored single-byte texts hold it.
  static std::string FieldText(const QLineEdit& field);
  // Trims the spaces off an edit box's text, puts it back and returns it.
  static std::string TrimField(QLineEdit& field);

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

  DialogContext& FContext;

 private:
  void Press(const std::function<void()>& handler, DialogCode result);

  QWidget FButtonBar;
  QHBoxLayout FButtonLayout;  // after FButtonBar, which holds it
  QPushButton* FCancel = nullptr;
};

// The value of a digits-only entry when it lies in lo..hi, else nothing. The
// empty text passes the digits test and then throws core::ConvertError, as the
// toolkit's conversion does; the dialog's button reports it.
std::optional<std::int32_t> DigitsInRange(std::string_view text, std::int32_t lo, std::int32_t hi);

}  // namespace vorel::ui
