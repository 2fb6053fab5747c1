// Each item of the main window's menu opens its own window, and only that one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenuBar>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/main/MainWindowRig.h"

namespace vorel::testing {
namespace {

using ui::ProgramWindow;

// Bar stands for an item that sits on the menu bar itself and has no drop-down menu, as Exit does.
enum class Menu { Setup, Start, Help, Bar };

// Caption is the raw text of the action with its & marker, because Item() compares it unchanged.
// Moving a mnemonic to another letter therefore needs a change in the row too.
struct MenuItemCase {
  const char* Name;
  Menu In;
  const char* Caption;
  ProgramWindow Opens;
  friend void PrintTo(const MenuItemCase& c, std::ostream* os) { *os << c.Name; }
};

// Now, Test and QSO have no row: they go to the transmission window through ShowKeyForm, not to a
// ProgramWindow.
const MenuItemCase MenuItemCases[] = {
    {"SetupPort", Menu::Setup, "&Port", ProgramWindow::Com},
    {"SetupSpeed", Menu::Setup, "&Speed", ProgramWindow::Speed},
    {"SetupText", Menu::Setup, "&Text", ProgramWindow::SelText},
    {"SetupRepeat", Menu::Setup, "&Repeat", ProgramWindow::Repeat},
    {"SetupQsk", Menu::Setup, "&QSK", ProgramWindow::Qsk},
    {"SetupMode", Menu::Setup, "&Mode", ProgramWindow::Ratio},
    {"SetupAlarm", Menu::Setup, "&Alarm", ProgramWindow::Warn},
    {"SetupSound", Menu::Setup, "S&ound", ProgramWindow::Tone},
    {"SetupDfcw", Menu::Setup, "&DFCW", ProgramWindow::Fsk},
    {"SetupCwId", Menu::Setup, "&CW ID", ProgramWindow::CwId},
    {"SetupSync", Menu::Setup, "S&ync.", ProgramWindow::Sync},
    {"SetupAudio", Menu::Setup, "A&udio", ProgramWindow::Audio},
    {"SetupDigital", Menu::Setup, "D&igital", ProgramWindow::Digital},
    {"SetupTimetable", Menu::Setup, "Tim&etable", ProgramWindow::Timetable},
    {"StartLater", Menu::Start, "&Later", ProgramWindow::StartTime},
    {"StartPreview", Menu::Start, "&Preview", ProgramWindow::Preview},
    {"HelpCopyright", Menu::Help, "&Copyright", ProgramWindow::Copyright},
    {"HelpAbout", Menu::Help, "&About Vorel", ProgramWindow::About},
    {"HelpInterface", Menu::Help, "&Interface", ProgramWindow::Interface},
    {"HelpMoreAbout", Menu::Help, "&More about", ProgramWindow::MoreAbout},
    {"Exit", Menu::Bar, "E&xit", ProgramWindow::Exit},
};

class MenuWindowsTest : public ::testing::TestWithParam<MenuItemCase>, protected MainWindowRig {
 protected:
  using MainWindowRig::Run;  // not testing::Test::Run

  // Searches just the menu the row names, since captions repeat between menus once the marker is
  // ignored. Gives nullptr when nothing matches, which the test must check before triggering.
  QAction* Item(const MenuItemCase& c) {
    const QList<QAction*> actions = c.In == Menu::Setup  ? Form->SetupMenu.actions()
                                    : c.In == Menu::Start ? Form->StartMenu.actions()
                                    : c.In == Menu::Help  ? Form->HelpMenu.actions()
                                                          : Form->menuBar()->actions();
    for (QAction* action : actions) {
      if (action->text() == QString::fromLatin1(c.Caption)) return action;
    }
    return nullptr;
  }
};

TEST_P(MenuWindowsTest, ItemOpensItsOwnWindow) {
  const MenuItemCase& c = GetParam();
  ShowForm();
  // The rig's folder is new and holds no settings file. A configured port would put a "KeyForm 1"
  // entry in front and upset the comparison below.
  ASSERT_TRUE(Windows.Shown.empty()) << "no port configured: nothing opens at start";
  // Each window is left with Cancel, so Later starts nothing and Exit keeps the program.
  Windows.OnWindow = [this](ProgramWindow) { Run.DialogCancelled = true; };

  QAction* item = Item(c);
  ASSERT_NE(item, nullptr) << c.Caption;
  item->trigger();
  // The whole record is compared, so a second window fails the case just as a wrong one does.
  EXPECT_EQ(Windows.Shown, std::vector<std::string>{WindowShown(c.Opens)});
  EXPECT_TRUE(Messages.Messages.empty());
  // This matters for the Exit row: the cancelled question must leave the window open.
  EXPECT_FALSE(Form->HasClosed());
}

INSTANTIATE_TEST_SUITE_P(Items, MenuWindowsTest, ::testing::ValuesIn(MenuItemCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Every window the main window opens by ShowWindow belongs to exactly one
// item; the text dialog comes through EditText, from the Text menu.
TEST(MenuWindowsTable, NamesEachWindowOnce) {
  // Sorting makes the order of the rows irrelevant. A window named twice or left out still makes
  // the two lists differ.
  std::vector<int> seen;
  for (const MenuItemCase& c : MenuItemCases) seen.push_back(static_cast<int>(c.Opens));
  std::sort(seen.begin(), seen.end());
  std::vector<int> all;
  // Builds the expected values from 0 up to MoreAbout, so the loop relies on MoreAbout being the
  // highest value and on there being no gaps. The table's 21 rows then match 22 values less Text.
  for (int w = 0; w <= static_cast<int>(ProgramWindow::MoreAbout); ++w) {
    if (w != static_cast<int>(ProgramWindow::Text)) all.push_back(w);
  }
  EXPECT_EQ(seen, all);
}

}  // namespace
}  // namespace vorel::testing
