// The program's own message box (one button "Ok") and question box
// (buttons "ja" and "nein"). Every message of the user interface goes
// through them.
//
// Both are borderless modal dialogs, centred on their owner, that show
// HTML-formatted lines; further lines stay hidden until the user clicks a
// link "details" (the link's line is then replaced by the hidden lines).
// Ctrl+C copies the text, the mouse wheel scrolls it by 20 pixels a step.
//
// Use: create the box with its owner, init(), add the lines, showModal()
// (1 for "Ok" and "ja", 2 for "nein" and for closing the box), release it.
#pragma once

#include <QStringList>

#include "ui/platform/color.h"
#include "ui/platform/form.h"

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

namespace ui::platform {
class HtmlText;
class ImageView;
class Panel;
class SmoothButton;
}  // namespace ui::platform

namespace ui {

// What both boxes share; not used on its own.
class TfrmHtmlBoxLinux : public platform::Form {
  Q_OBJECT

 public:
  // The text above the message ("Nachricht" until init() sets another).
  // An empty text keeps the current one; the message text is emptied.
  void init(const QString& staticText);
  // Appends one line to the message; withBR appends "<br/>" to it.
  void addLine(const QString& txt, bool withBR);
  // Appends one line to the hidden detail lines (same "<br/>" rule).
  void addMoreLine(const QString& txt, bool withBR);
  // addMoreLine for every line of the list; nothing for no list.
  void addMoreLines(const QStringList* lines, bool withBR);
  // The caption bar runs from a lighter tint of the colour to the colour,
  // and the text above the message takes the colour.
  void setHeaderColor(platform::TColor color);

  // Parts of the box, named as in its window description.
  platform::Panel* panelMain = nullptr;
  platform::Panel* captionBar = nullptr;
  QAbstractButton* btnCaptionClose = nullptr;
  platform::ImageView* picture = nullptr;
  platform::Panel* infoPanel = nullptr;
  platform::HtmlText* messageText = nullptr;
  QLabel* sTxtMsgCapation = nullptr;
  QPlainTextEdit* memo = nullptr;

  // The hidden detail lines, in order.
  QStringList fMoreInfos;

  // Shown on a click on an anchor of the message: only "details" acts, and
  // only while there are hidden lines.
  void messageTextAnchorClick(const QString& href);
  // Copies every line of the message, without "<br/>", one per line.
  void copyMessageToClipboard();
  // The text above the message, the message and its details as plain text
  // on one line.
  QString logText() const override;

 protected:
  TfrmHtmlBoxLinux(QWidget* owner, const QString& caption, const QString& pictureName,
                   int pictureLeft);

 private:
  bool scrollByWheel(const WheelInfo& wheel);
};

class TfrmMessageDlgLinux : public TfrmHtmlBoxLinux {
  Q_OBJECT

 public:
  explicit TfrmMessageDlgLinux(QWidget* owner);

  platform::SmoothButton* btnClose = nullptr;  // "Ok", result 1; also Esc and Enter
};

class TfrmConfirmDlgLinux : public TfrmHtmlBoxLinux {
  Q_OBJECT

 public:
  explicit TfrmConfirmDlgLinux(QWidget* owner);

  // "nein" keeps what the question would give up: it has the focus, and
  // Enter (unless "ja" has been given the focus) and Esc answer it.
  platform::SmoothButton* btnYes = nullptr;  // "ja", result 1
  platform::SmoothButton* btnNo = nullptr;   // "nein", result 2; also Enter and Esc
};

// Shows an error that escaped a handler in the program's message box, over
// the active window. The text is shown as plain text.
void showErrorBox(const QString& message);

}  // namespace ui
