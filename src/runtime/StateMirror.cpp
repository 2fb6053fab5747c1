#include "runtime/StateMirror.h"

namespace vorel::runtime {

namespace {

using engine::TransmissionState;

// What the window writes into the record: its close check, the QSO line and
// dot length it edits, and the mode it puts back at the close.
template <class F>
void ForWindowFields(F&& field) {
  field(&TransmissionState::CloseAllowed);
  field(&TransmissionState::TxText);
  field(&TransmissionState::TxTextCopy);
  field(&TransmissionState::QsoDotMs);
  field(&TransmissionState::SavedDfcwMode);
  field(&TransmissionState::SavedModeVariant);
}

}  // namespace

void StateMirror::Edits::ApplyTo(TransmissionState& state) const {
  std::uint32_t bit = 1;
  ForWindowFields([&](auto member) {
    if ((Changed & bit) != 0) state.*member = Values.*member;
    bit <<= 1;
  });
}

StateMirror::Edits StateMirror::TakeEdits() {
  Edits edits{FView, 0};
  std::uint32_t bit = 1;
  ForWindowFields([&](auto member) {
    if (!(FView.*member == FBase.*member)) {
      edits.Changed |= bit;
      FBase.*member = FView.*member;
    }
    bit <<= 1;
  });
  return edits;
}

void StateMirror::Apply(const TransmissionState& snapshot) {
  TransmissionState next = snapshot;
  ForWindowFields([&](auto member) {
    const bool edited = !(FView.*member == FBase.*member);
    FBase.*member = snapshot.*member;
    if (edited) next.*member = FView.*member;
  });
  FView = next;
}

}  // namespace vorel::runtime
