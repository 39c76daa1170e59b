/*
 * Tests the actions and their dispatcher: a key shared by two actions is decided by priority and
 * enabled state, modifiers must match exactly, deleted actions drop out, and tag, picture index
 * and hint are carried, with execute running only when the action is enabled. Each test calls
 * testApp first.
 */
#include "ui/platform/action.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

// A key event built from key and modifiers alone, enough for match and dispatch.
QKeyEvent press(Qt::Key key, Qt::KeyboardModifiers mods) {
  return QKeyEvent(QEvent::KeyPress, key, mods);
}

TEST(ShortcutDispatcherTest, ASharedKeyGoesToTheHighestPriorityEnabledAction) {
  testing::testApp();
  Action big(QStringLiteral("Vorschau &groß"));
  Action gotoPage(QStringLiteral("Gehe zu Seite"));
  big.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  gotoPage.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  QStringList ran;
  big.onExecute = [&](Action& a) { ran << a.text(); };
  gotoPage.onExecute = [&](Action& a) { ran << a.text(); };

  ShortcutDispatcher dispatcher;
  dispatcher.add(&big);
  // gotoPage at priority 1 outranks big at the default 0, even though big was added first.
  dispatcher.add(&gotoPage, 1);

  struct Case {
    bool bigEnabled, gotoEnabled;
    QString expected;  // empty: the key runs nothing
  };
  // Traced: with both enabled, priority 1 wins. With only big enabled, big runs. With only
  // gotoPage enabled, gotoPage runs. With neither enabled, dispatch returns false and nothing is
  // recorded.
  const Case cases[] = {
      {true, true, "Gehe zu Seite"},
      {true, false, "Vorschau &groß"},
      {false, true, "Gehe zu Seite"},
      {false, false, ""},
  };
  for (const Case& c : cases) {
    big.setEnabled(c.bigEnabled);
    gotoPage.setEnabled(c.gotoEnabled);
    ran.clear();
    const QKeyEvent key = press(Qt::Key_G, Qt::ControlModifier);
    // dispatch is true exactly when a handler ran.
    EXPECT_EQ(dispatcher.dispatch(key), !c.expected.isEmpty());
    EXPECT_EQ(ran, c.expected.isEmpty() ? QStringList() : QStringList{c.expected});
  }
}

TEST(ShortcutDispatcherTest, MatchesModifiersExactlyAndForgetsDeletedActions) {
  testing::testApp();
  ShortcutDispatcher dispatcher;
  auto* dpi = new Action(QStringLiteral("dpi"));
  dpi->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  Action details(QStringLiteral("&Details"));
  details.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  dispatcher.add(dpi);
  dispatcher.add(&details);

  // Ctrl+D goes to details, not dpi, because Ctrl+Shift+D is no exact match. No modifier matches
  // nothing, and a lone Ctrl press is ignored.
  EXPECT_EQ(dispatcher.match(press(Qt::Key_D, Qt::ControlModifier)), &details);
  EXPECT_EQ(dispatcher.match(press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier)), dpi);
  EXPECT_EQ(dispatcher.match(press(Qt::Key_D, Qt::NoModifier)), nullptr);
  EXPECT_EQ(dispatcher.match(press(Qt::Key_Control, Qt::ControlModifier)), nullptr);

  // Deleting dpi nulls the dispatcher's QPointer, so match skips it without remove being called.
  delete dpi;
  EXPECT_EQ(dispatcher.match(press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier)), nullptr);
}

TEST(ActionTest, CarriesTagImageIndexAndHintAndRunsOnlyWhenEnabled) {
  testing::testApp();
  Action open(QStringLiteral("Öffnen"));
  // The sentinel -100 shows whether the handler ran at all.
  int ranWithTag = -100;
  open.onExecute = [&](Action& a) { ranWithTag = a.tag(); };
  open.setTag(-1);
  open.setImageIndex(3);
  open.setHint(QStringLiteral("Nächste Seite"));
  EXPECT_EQ(open.imageIndex(), 3);
  EXPECT_EQ(open.hint(), "Nächste Seite");

  // While disabled, execute returns false and the tag stays unread. After enabling, the handler
  // sees the tag set just before, 7.
  open.setEnabled(false);
  EXPECT_FALSE(open.execute());
  EXPECT_EQ(ranWithTag, -100);
  open.setEnabled(true);
  open.setTag(7);
  EXPECT_TRUE(open.execute());
  EXPECT_EQ(ranWithTag, 7);
}

}  // namespace
}  // namespace ui::platform
