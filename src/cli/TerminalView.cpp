#include "cli/TerminalView.h"

#include <QCoreApplication>

namespace vorel::cli {

void TerminalView::TextChanged(engine::EngineText text, std::string_view value) {
  if (text != engine::EngineText::Status || value == FStatus) return;
  FStatus = value;
  if (FOnStatus) FOnStatus(FStatus);
}

void TerminalView::TransmissionEnded() {
  FEnded = true;
  QCoreApplication::exit(0);
}

void TerminalView::OutputFailed(const hw::LineResult& failure) {
  if (FFailure.empty()) FFailure = failure.Device + ": " + failure.Error;
}

}  // namespace vorel::cli
