#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "ui/help/ClickLabel.h"
#include "ui/help/TMore2Form.h"

namespace vorel::ui {

// The help index: one entry per main-menu command; clicking one shows its
// page in the page window while the index is hidden.
class TMoreAboutForm : public QDialog {
 public:
  explicit TMoreAboutForm(TMore2Form& more2Form, QWidget* parent = nullptr);

  // Shows the index modally until Cancel or the close command, across the
  // pages shown from it.
  int exec() override;

  // One handler per clickable entry: each shows the page of its topic.
  void ComLabelClick() { ShowHelpPage(11); }
  void SpeedLabelClick() { ShowHelpPage(12); }
  void TextLabelClick() { ShowHelpPage(13); }
  void RepeatLabelClick() { ShowHelpPage(14); }
  void QskLabelClick() { ShowHelpPage(15); }
  void RatioLabelClick() { ShowHelpPage(16); }
  void AlarmLabelClick() { ShowHelpPage(17); }
  void ToneLabelClick() { ShowHelpPage(18); }
  void DfcwLabelClick() { ShowHelpPage(19); }
  void CwIdLabelClick() { ShowHelpPage(110); }
  void SyncLabelClick() { ShowHelpPage(111); }
  void AudioLabelClick() { ShowHelpPage(112); }
  void DigitalLabelClick() { ShowHelpPage(113); }
  void TimetableLabelClick() { ShowHelpPage(114); }
  void Text10LabelClick() { ShowHelpPage(21); }
  void NowLabelClick() { ShowHelpPage(31); }
  void LaterLabelClick() { ShowHelpPage(32); }
  void TestLabelClick() { ShowHelpPage(33); }
  void QsoLabelClick() { ShowHelpPage(34); }
  void PreviewLabelClick() { ShowHelpPage(35); }
  void StartTimetableLabelClick() { ShowHelpPage(36); }
  void CopyrightLabelClick() { ShowHelpPage(41); }
  void AboutLabelClick() { ShowHelpPage(42); }
  void InterfaceLabelClick() { ShowHelpPage(43); }
  void CancelBitBtnClick() { reject(); }

  // The entries from top to bottom, named after their handlers ("ComLabel"),
  // the last one the non-clickable "- More about" ("MoreAboutLabel").
  std::array<ClickLabel, 25> EntryLabels;
  // "Setup :", "Text :", "Start :", "Help :" and "Exit".
  std::array<QLabel, 5> HeadingLabels;
  QPushButton CancelBitBtn;

 private:
  void ShowHelpPage(std::uint8_t topic);

  TMore2Form& FMore2Form;
  bool FPageClosed = false;
};

}  // namespace vorel::ui
