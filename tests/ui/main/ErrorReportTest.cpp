// The toolkit's default report of an error that escapes a handler.
#include <gtest/gtest.h>

#include "core/TextConv.h"
#include "support/WindowFakes.h"
#include "ui/main/ErrorReport.h"

namespace vorel::testing {
namespace {

TEST(ErrorReport, EmptyNumericFieldIsReportedCaptionedVorelWithAFullStop) {
  settings::RunState run;
  FakeMessageBox box(run);
  bool after = false;
  // The conversion error leaves the handler before its last two lines; DeliverReportingErrors
  // catches it, puts it in the box and returns false in place of the handler's result.
  const bool delivered = ui::DeliverReportingErrors(box, [&] {
    core::StrToInt("");
    after = true;
    return true;
  });
  EXPECT_FALSE(delivered);
  EXPECT_FALSE(after) << "the handler ends at the error";
  ASSERT_EQ(box.Messages.size(), 1u);
  EXPECT_EQ(box.Messages[0].Caption, "Vorel");
  EXPECT_EQ(box.Messages[0].Text, "'' is not a valid integer value.");
  EXPECT_FALSE(box.Messages[0].WithCancel);

  EXPECT_TRUE(ui::DeliverReportingErrors(box, [] { return true; }));
  // The count is still 1 because the box keeps the first message; a second report would make it 2.
  EXPECT_EQ(box.Messages.size(), 1u) << "nothing to report";
}

}  // namespace
}  // namespace vorel::testing
