// Every command of the main menu has its help page, reached from the index.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>

#include "ui/help/HelpPages.h"
#include "ui/help/TMore2Form.h"
#include "ui/help/ModalDriver.h"
#include "ui/help/TMoreAboutForm.h"
#include "ui/main/MainWindowRig.h"

namespace vorel::testing {
namespace {

QString Plain(QString text) {
  text.remove('&');
  return text;
}

// The page of each menu command. A command added to the menu without a row
// here fails the test, so it cannot go without help.
const std::map<std::pair<std::string, std::string>, std::uint8_t> PageOf = {
    {{"Setup", "Port"}, 11},      {{"Setup", "Speed"}, 12},   {{"Setup", "Text"}, 13},
    {{"Setup", "Repeat"}, 14},    {{"Setup", "QSK"}, 15},     {{"Setup", "Mode"}, 16},
    {{"Setup", "Alarm"}, 17},     {{"Setup", "Sound"}, 18},   {{"Setup", "DFCW"}, 19},
    {{"Setup", "CW ID"}, 110},    {{"Setup", "Sync."}, 111},  {{"Setup", "Audio"}, 112},
    {{"Setup", "Digital"}, 113},  {{"Setup", "Timetable"}, 114}, {{"Start", "Timetable"}, 36},
    {{"Text", "Text 1"}, 21},     {{"Text", "Text 2"}, 21},   {{"Text", "Text 3"}, 21},
    {{"Text", "Text 4"}, 21},     {{"Text", "Text 5"}, 21},   {{"Text", "Text 6"}, 21},
    {{"Text", "Text 7"}, 21},     {{"Text", "Text 8"}, 21},   {{"Text", "Text 9"}, 21},
    {{"Text", "Text 10"}, 21},    {{"Text", "Start ID"}, 21}, {{"Text", "Stop ID"}, 21},
    {{"Start", "Now"}, 31},       {{"Start", "Later"}, 32},   {{"Start", "Test"}, 33},
    {{"Start", "QSO"}, 34},       {{"Start", "Preview"}, 35}, {{"Help", "Copyright"}, 41},
    {{"Help", "About Vorel"}, 42}, {{"Help", "Interface"}, 43},
};

TEST(MenuHelpTest, EveryMenuCommandHasAPageInTheIndex) {
  MainWindowRig rig;
  rig.CreateForm();
  const ui::TKestalForm& form = *rig.Form;
  ui::TMore2Form pages;
  ui::TMoreAboutForm index(pages);

  // The pages the index's entries show.
  std::set<std::uint8_t> listed;
  for (const ui::ClickLabel& label : index.EntryLabels) {
    if (!label.OnClick) continue;
    WhenModal([&](QWidget&) {
      listed.insert(pages.HelpTopic);
      pages.ContinueBitBtn.click();
    });
    label.OnClick();
  }

  int commands = 0;
  for (const QAction* bar : form.menuBar()->actions()) {
    if (bar->menu() == nullptr) continue;  // Exit: a command of the bar, described by the index's heading
    const std::string menu = Plain(bar->text()).toStdString();
    for (const QAction* item : bar->menu()->actions()) {
      const std::string name = Plain(item->text()).toStdString();
      if (menu == "Help" && name == "More about") continue;  // the index itself
      ++commands;
      const auto row = PageOf.find({menu, name});
      ASSERT_NE(row, PageOf.end()) << menu << " > " << name << " has no help page";
      const ui::HelpPage* page = ui::FindHelpPage(row->second);
      ASSERT_NE(page, nullptr) << menu << " > " << name;
      EXPECT_EQ(std::string(page->Caption).rfind("More about : " + menu + " - ", 0), 0u) << page->Caption;
      EXPECT_TRUE(listed.contains(row->second)) << page->Caption << " is not listed in the index";
    }
  }
  EXPECT_EQ(static_cast<std::size_t>(commands), PageOf.size()) << "a row for a command the menu no longer has";
}

}  // namespace
}  // namespace vorel::testing
