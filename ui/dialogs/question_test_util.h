// Answering boxes in the tests as a teacher does: keys as the keyboard gives
// them to a shown box's window, and the ways to answer a question that would
// give up something the teacher made.
#pragma once

#include <functional>
#include <vector>

#include <QTest>
#include <QWindow>

#include "ui/dialogs/message_dlg_linux.h"
#include "ui/platform/form.h"
#include "ui/platform/smooth_button.h"

namespace ui::testing {

// A key as the keyboard gives it, press and release, to the window of a
// shown box: the box previews it, then its focused control gets it.
inline void typeKey(platform::Form& box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(box.windowHandle(), key, modifiers);
}

// One way to answer a question; givesUp: the answer is "ja", which gives up
// what the question is about.
struct QuestionAnswer {
  const char* name;
  std::function<void(TfrmConfirmDlgLinux&)> give;
  bool givesUp;
};

// The keys of a hurried hand keep what the question is about; only "ja",
// by a click or by Tab and Space, gives it up.
inline const std::vector<QuestionAnswer>& questionAnswers() {
  static const std::vector<QuestionAnswer> all = {
      {"Return", [](TfrmConfirmDlgLinux& b) { typeKey(b, Qt::Key_Return); }, false},
      {"keypad Enter", [](TfrmConfirmDlgLinux& b) { typeKey(b, Qt::Key_Enter, Qt::KeypadModifier); }, false},
      {"Esc", [](TfrmConfirmDlgLinux& b) { typeKey(b, Qt::Key_Escape); }, false},
      {"a click on ja", [](TfrmConfirmDlgLinux& b) { QTest::mouseClick(b.btnYes, Qt::LeftButton); }, true},
      {"Tab and Space",
       [](TfrmConfirmDlgLinux& b) {
         typeKey(b, Qt::Key_Tab);
         typeKey(b, Qt::Key_Space);
       },
       true},
  };
  return all;
}

}  // namespace ui::testing
