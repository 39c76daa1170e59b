/*
 * Checks that deleting a bookmark from the manager asks once, through the program's question box,
 * and that only an answer giving the bookmark up removes it. Each answer from the shared question
 * helpers gets a fresh list and manager, and a modal host plays the user on the box that deleteRow
 * shows.
 */
#include "ui/dialogs/bookmark_manager_dlg.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>

#include "catalog/user/bookmark.h"
#include "catalog/user/bookmark_list.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/dialogs/question_test_util.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/test_app.h"

namespace ui {
namespace {

using platform::Form;

constexpr const char* kGuid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";

// Builds one entry of the given type under the single title kGuid, so every entry of a test lands
// in the same folder row of the tree.
std::unique_ptr<catalog::Tqv2Bookmark> entry(catalog::TBookmarkType type, std::string title) {
  auto b = std::make_unique<catalog::Tqv2Bookmark>();
  b->setTyp(type);
  b->setLehrwerkGUID(kGuid);
  b->setTitel(title);
  return b;
}

class BookmarkManagerTest : public ::testing::Test, private platform::testing::WithApp {};

// "Löschen" asks first. Enter, keypad Enter and Esc on the question keep
// the bookmark (a hurried key loses nothing); "ja", by a click or by Tab
// and Space, deletes it.
TEST_F(BookmarkManagerTest, OnlyJaDeletesABookmark) {
  // Each answer names itself for the trace; givesUp marks the answers that are expected to delete.
  for (const testing::QuestionAnswer& answer : testing::questionAnswers()) {
    SCOPED_TRACE(answer.name);
    catalog::Tqv2BookmarkList bookmarks;
    // A folder at list index 0 and two bookmarks at 1 and 2; the tree shows one top-level row for
    // the title, with the two bookmarks as its children.
    bookmarks.addBookmark(entry(catalog::TBookmarkType::bmkFolder, "Mathematik 3"));
    bookmarks.addBookmark(entry(catalog::TBookmarkType::bmkBookmark, "Brüche"));
    bookmarks.addBookmark(entry(catalog::TBookmarkType::bmkBookmark, "Dezimalzahlen"));
    TfrmDlgBookmarkManager manager(nullptr, bookmarks);
    manager.setSelectedLehrwerkGUID(kGuid);
    int deleted = 0;
    manager.onDeleteBookmark = [&](TfrmDlgBookmarkManager&) { ++deleted; };
    manager.fillLocalBookmarks();
    manager.show();
    int asked = 0;
    // Runs for each modal form shown while the host lives; any other form, or a box the answer
    // leaves open, fails the case and is cancelled so that showModal returns.
    platform::ModalHost host([&](Form& form) {
      auto* box = dynamic_cast<TfrmConfirmDlgLinux*>(&form);
      if (!box) {
        ADD_FAILURE() << "unexpected box";
        form.setModalResult(Form::mrCancel);
        return;
      }
      ++asked;
      answer.give(*box);
      if (form.modalResult() == Form::mrNone) {
        ADD_FAILURE() << "the question is still open";
        form.setModalResult(Form::mrCancel);
      }
    });
    QTreeWidget& tree = *manager.vstBookmarks;
    // The first child of the title row is "Brüche" at list index 1; after a deletion
    // "Dezimalzahlen" moves up to that index and the row has one child left.
    manager.deleteRow(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(asked, 1);
    if (answer.givesUp) {
      EXPECT_EQ(deleted, 1);
      ASSERT_EQ(bookmarks.count(), 2);
      EXPECT_EQ(bookmarks.getBookmark(1)->titel(), "Dezimalzahlen");
      EXPECT_EQ(tree.topLevelItem(0)->childCount(), 1);
    } else {
      EXPECT_EQ(deleted, 0);
      ASSERT_EQ(bookmarks.count(), 3);
      EXPECT_EQ(bookmarks.getBookmark(1)->titel(), "Brüche");
      EXPECT_FALSE(bookmarks.getBookmark(1)->deleted());
      EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
    }
  }
}

}  // namespace
}  // namespace ui
