/*
 * Hands the runtime's events to two callbacks, either of which may be empty, and keeps flags to
 * read after the event loop. The loop is told to exit with 0 even after lost lines, so only
 * LinesFailed tells of those.
 */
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

// Only reported: FLinesFailed stays as it is.
void TerminalView::OutputFailed(const hw::LineResult& failure) {
  if (FOnMessage) FOnMessage(failure.Device + ": " + failure.Error);
}

void TerminalView::LinesLost(const hw::LineResult&, std::string_view message, bool waitsForThem) {
  FLinesFailed = true;
  if (FOnMessage) FOnMessage(std::string(message) + (waitsForThem ? "; waiting for it to come back" : ""));
}

void TerminalView::KeyingInterrupted(std::string_view message) {
  FLinesFailed = true;
  if (FOnMessage) FOnMessage(message);
}

void TerminalView::LinesBack() {
  if (FOnMessage) FOnMessage("the port is back; the beacon goes on at its next start");
}

}  // namespace vorel::cli
