#include "ui/platform/edit.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QTest>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

// Enter on an entry of the open list of earlier entries runs onEnter while
// the list still handles that key. An onEnter that gives the edit new
// entries (here the word entered moves to the front) leaves the chosen
// entry in the field, and the list offers the new entries afterwards.
TEST(EditTest, NewEntriesFromEnterOnTheOpenListComeAfterTheListHandledTheKey) {
  testing::testApp();
  QWidget window;
  window.resize(300, 100);
  Edit edit(&window);
  edit.setGeometry(10, 10, 200, 24);
  edit.setLookupItems({QStringLiteral("Strahl"), QStringLiteral("Stein"), QStringLiteral("Zahl")});
  QStringList entered;
  edit.onEnter = [&] {
    entered << edit.text();
    QStringList items = edit.lookupItems();
    items.removeAll(edit.text());
    items.prepend(edit.text());
    edit.setLookupItems(items);
  };
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  edit.setFocus();
  QTest::keyClicks(&edit, QStringLiteral("st"));
  QAbstractItemView* list = edit.completer()->popup();
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->model()->rowCount(), 2);
  // The second entry offered is chosen and entered.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(edit.text(), "Stein");
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(entered, QStringList{"Stein"});
  EXPECT_EQ(edit.text(), "Stein");
  EXPECT_FALSE(list->isVisible());

  // The list offers the new order once the key is handled.
  QCoreApplication::processEvents();
  edit.clear();
  QTest::keyClicks(&edit, QStringLiteral("s"));
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Stein");
  EXPECT_EQ(list->model()->index(1, 0).data().toString(), "Strahl");
  QTest::keyClick(list, Qt::Key_Escape);
}

}  // namespace
}  // namespace ui::platform
