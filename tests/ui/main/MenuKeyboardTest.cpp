// The menu bar from the keyboard: a command chosen with Alt and its letters
// leaves nothing behind that a later bare letter could open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ui/main/MainWindowRig.h"

namespace vorel::testing {
namespace {

class MenuKeyboardTest : public ::testing::Test, protected MainWindowRig {
 protected:
  using MainWindowRig::Run;  // not testing::Test::Run

  // A port that opens, so Start is enabled and would key.
  void Start() {
    settings::KeyerSettings saved;
    saved.PortNumber = 1;
    ASSERT_TRUE(File.Save(Dir / settings::SettingsFileName, saved));
    Windows.OnKeyForm = [&] { Run.PortOpen = true; };
    ShowForm();
    Form->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Form->StartEnabled());
    Windows.Shown.clear();
  }
  // A key goes where the keyboard would send it: an open menu, else the focus,
  // else the window.
  void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) target = QApplication::focusWidget();
    if (target == nullptr) target = Form.get();
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
  }
  void TypeWord(const char* word) {
    for (const char* c = word; *c != 0; ++c) {
      Type(*c == ' ' ? Qt::Key_Space : static_cast<Qt::Key>(Qt::Key_A + (*c - 'a')));
    }
  }
  bool Keyed() const {
    for (const std::string& shown : Windows.Shown) {
      if (shown.rfind("KeyForm", 0) == 0) return true;
    }
    return false;
  }
};

struct KeyboardCommand {
  const char* Name;
  Qt::Key Menu;  // with Alt
  Qt::Key Item;  // the item's letter in the open menu
};

class MenuKeyboardCommands : public MenuKeyboardTest, public ::testing::WithParamInterface<KeyboardCommand> {};

// After a command chosen from the keyboard, typed words open no menu and
// start nothing.
TEST_P(MenuKeyboardCommands, LaterBareLettersReachNoMenu) {
  Start();
  const KeyboardCommand& c = GetParam();
  Type(c.Menu, Qt::AltModifier);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt and the letter open the menu";
  Type(c.Item);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  const std::size_t shownByTheCommand = Windows.Shown.size();
  EXPECT_EQ(shownByTheCommand, 1u) << "the command ran";

  TypeWord("an");
  TypeWord("start now");
  EXPECT_FALSE(Keyed());
  EXPECT_EQ(Windows.Shown.size(), shownByTheCommand);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(Form->menuBar()->activeAction(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, MenuKeyboardCommands,
                         ::testing::Values(KeyboardCommand{"HelpCopyright", Qt::Key_H, Qt::Key_C},
                                           KeyboardCommand{"HelpAbout", Qt::Key_H, Qt::Key_A},
                                           KeyboardCommand{"SetupSpeed", Qt::Key_S, Qt::Key_S},
                                           KeyboardCommand{"StartPreview", Qt::Key_A, Qt::Key_P}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A menu closed with Escape leaves the bar too, whether Alt and a letter or
// F10 opened it: the next bare letter is no menu's.
struct MenuOpener {
  const char* Name;
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
};

class MenuEscape : public MenuKeyboardTest, public ::testing::WithParamInterface<MenuOpener> {};

TEST_P(MenuEscape, LeavesTheBar) {
  Start();
  Type(GetParam().Key, GetParam().Modifiers);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  Type(Qt::Key_Escape);
  Type(Qt::Key_Escape);
  TypeWord("an");
  EXPECT_FALSE(Keyed());
  EXPECT_TRUE(Windows.Shown.empty());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Openers, MenuEscape,
                         ::testing::Values(MenuOpener{"AltH", Qt::Key_H, Qt::AltModifier},
                                           MenuOpener{"F10", Qt::Key_F10, Qt::NoModifier}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Alt and the letters still key when that is what the user chose.
TEST_F(MenuKeyboardTest, AltAndTheLettersStillStart) {
  Start();
  Type(Qt::Key_A, Qt::AltModifier);
  Type(Qt::Key_N);
  EXPECT_TRUE(Keyed());
}

}  // namespace
}  // namespace vorel::testing
