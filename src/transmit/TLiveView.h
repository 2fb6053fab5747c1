#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <initializer_list>

namespace vorel::transmit {

// How a line indicator shows its line.
enum class LampState : std::uint8_t { Off, On, Failed };

// The live view under the transmission window's controls: the two line
// indicators KEY and PTT/DFCW, when the text ends, the next start, the clock
// with its zone and the clock's health. It only shows what it is given; the
// window gives it everything once per refresh.
class TLiveView : public QWidget {
 public:
  explicit TLiveView(QWidget* parent = nullptr);

  void SetLamps(LampState key, LampState ptt);
  // Empty texts hide their labels.
  void SetTextTime(const QString& text);
  void SetNextStart(const QString& text);
  void SetClock(const QString& text);
  // "clock synchronised, ±3 ms", "clock NOT synchronised", ...; empty: none shown.
  void SetHealth(const QString& text, bool bad);  // bad: shown in red
  // Only the indicators and the clock (the transmitter test).
  void SetLinesOnly(bool linesOnly);

  // The line's width with each label showing the given text: the room the
  // window keeps for it, so texts that change while showing never resize it.
  int WidthFor(std::initializer_list<QString> widestTexts) const;

  LampState KeyState() const { return FKey; }
  LampState PttState() const { return FPtt; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QHBoxLayout FLayout;

 public:
  QLabel KeyLamp;
  QLabel PttLamp;
  QLabel TextTimeLabel;
  QLabel NextStartLabel;
  QLabel ClockLabel;
  QLabel HealthLabel;

 private:
  static void SetLamp(QLabel& lamp, LampState state);
  void SetShownText(QLabel& label, const QString& text);
  LampState FKey = LampState::Off;
  LampState FPtt = LampState::Off;
  bool FLinesOnly = false;
};

// The colours of an indicator: background, then its caption.
QColor LampBackground(LampState state);
QColor LampForeground(LampState state);

}  // namespace vorel::transmit
