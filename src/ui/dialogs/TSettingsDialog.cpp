/*
 * Carries the flow that the settings dialogs share. Showing the dialog calls FormActivate; a click
 * on OK or Cancel goes through Press, which runs the handler, reports a conversion error and then
 * closes if CloseAllowed is still true. Handlers refuse input by clearing that flag through
 * RefuseField, and the window's close command obeys the same flag. WireButtons has to run before
 * Escape can do anything.
 */
#include "ui/dialogs/TSettingsDialog.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "core/TextConv.h"
#include "transmit/Latin1.h"
#include "transmit/TBitBtn.h"

namespace vorel::ui {

TSettingsDialog::TSettingsDialog(DialogContext& context, QWidget* parent)
    : QDialog(parent), FContext(context) {
  FButtonBar.setLayout(&FButtonLayout);
  FButtonLayout.setContentsMargins(0, 0, 0, 0);
}

void TSettingsDialog::WireButtons(QPushButton& ok, std::function<void()> onOk, QPushButton& cancel,
                                  std::function<void()> onCancel) {
  ok.setDefault(true);
  FCancel = &cancel;
  transmit::ApplyBitBtnLook(ok, transmit::BitBtnKind::Ok);
  transmit::ApplyBitBtnLook(cancel, transmit::BitBtnKind::Cancel);
  for (QPushButton* button : {&ok, &cancel}) button->setMinimumWidth(100);
  FButtonLayout.addStretch();
  FButtonLayout.addWidget(&ok);
  FButtonLayout.addSpacing(20);
  FButtonLayout.addWidget(&cancel);
  FButtonLayout.addStretch();
  connect(&ok, &QPushButton::clicked, this, [this, onOk] { Press(onOk, Accepted); });
  connect(&cancel, &QPushButton::clicked, this, [this, onCancel] { Press(onCancel, Rejected); });
}

void TSettingsDialog::Press(const std::function<void()>& handler, DialogCode result) {
  // As with a button that carries a modal result, the dialog closes after the
  // handler when the check allows, also when the toolkit's report ended it.
  try {
    // An empty handler is allowed, as some dialogs have nothing to undo on Cancel; calling an
    // empty std::function would throw.
    if (handler) handler();
  } catch (const core::ConvertError& error) {
    transmit::ReportToolkitError(FContext.Messages, error);
  }
  if (CloseAllowed) done(result);
}

void TSettingsDialog::ShowError(const QString& text) {
  FContext.Messages.ShowMessageBox(QStringLiteral("Error"), text, transmit::ButtonFaceColor(), false);
}

void TSettingsDialog::ShowWarning(const QString& text) {
  FContext.Messages.ShowMessageBox(QStringLiteral("Warning"), text, transmit::ButtonFaceColor(), false);
}

void TSettingsDialog::RefuseField(QLineEdit& field, const QString& text) {
  ShowError(text);
  field.setFocus();
  CloseAllowed = false;
}

std::string TSettingsDialog::FieldText(const QLineEdit& field) {
  return transmit::ToLatin1(field.text());
}

std::string TSettingsDialog::TrimField(QLineEdit& field) {
  std::string text(core::TrimSpaces(FieldText(field)));
  field.setText(transmit::FromLatin1(text));
  return text;
}

void TSettingsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, as when a minimised window is restored.
  // Loading the settings then would wipe out what has been typed.
  if (!event->spontaneous()) FormActivate();
}

void TSettingsDialog::closeEvent(QCloseEvent* event) {
  // The window's own close command: neither OK nor Cancel runs.
  if (!isVisible()) {
    event->accept();
  } else if (CloseAllowed) {
    event->accept();
    done(Rejected);
  } else {
    event->ignore();
  }
}

void TSettingsDialog::reject() {
  // Goes through the button, so Escape meets the same handler and close check as a click on
  // Cancel.
  if (FCancel != nullptr) FCancel->click();
}

std::optional<std::int32_t> TSettingsDialog::TakeDigits(QLineEdit& field, std::string_view text,
                                                        const DigitRange& range, const QString& message) {
  const auto n = DigitsInRange(text, range.Lo, range.Hi);
  if (!n) {
    QString says = message + QStringLiteral(" (%1 to %2").arg(range.Lo).arg(range.Hi);
    if (*range.Unit != 0) says += QLatin1Char(' ') + QLatin1String(range.Unit);
    RefuseField(field, says + QLatin1Char(')'));
  }
  return n;
}

std::optional<std::int32_t> DigitsInRange(std::string_view text, std::int32_t lo, std::int32_t hi) {
  if (!core::IsAllDigits(text)) return std::nullopt;
  // More significant digits than a 32-bit number holds is above every range here.
  const auto first = text.find_first_not_of('0');
  // Leading zeros do not count: 0000000042 has two significant digits and goes on to the
  // conversion, while 1234567890 has ten and is refused here. Nine digits reach at most 999999999,
  // which fits 32 bits.
  if (first != std::string_view::npos && text.size() - first > 9) return std::nullopt;
  const std::int32_t n = core::StrToInt(text);
  if (n < lo || n > hi) return std::nullopt;
  return n;
}

}  // namespace vorel::ui
