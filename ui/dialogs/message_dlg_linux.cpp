/*
 * Builds the program's borderless message and question boxes on a shared base: a gradient caption
 * bar with its own close cross, a picture, a headline label and a rounded panel holding the HTML
 * message lines. Lines added with addLine show at once. addMoreLine collects hidden ones in
 * fMoreInfos until the "details" link swaps them in. logText and the Ctrl+C handler read the same
 * lines back as plain text. The two subclasses only add their buttons and settle which of them
 * Enter and Esc give, and showErrorBox reports caught errors through the message box.
 */
#include "ui/dialogs/message_dlg_linux.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>

#include "ui/platform/exception_guard.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_view.h"
#include "ui/platform/panel.h"
#include "ui/platform/smooth_button.h"
#include "ui/res/program_resources.h"

namespace ui {
namespace {

using platform::toQColor;

// Geometry of the box.
constexpr int kWidth = 465;
constexpr int kHeight = 262;
constexpr int kCaptionHeight = 26;
// The info panel spans x 128 to 448 and y 64 to 206; the headline and the buttons are placed
// relative to it.
const QRect kInfoPanel(128, 64, 321, 143);
constexpr int kPictureTop = 64;
constexpr int kPictureSize = 96;
constexpr int kButtonTop = 220;
constexpr QSize kButtonSize(90, 28);

// Colours of the box (0x00BBGGRR values).
constexpr platform::TColor kCaptionFrom = 15187861;
constexpr platform::TColor kCaptionTo = 13931857;
constexpr platform::TColor kPanelTo = 15658734;
constexpr platform::TColor kInfoBorder = 10066329;

constexpr int kWheelStep = 20;

// The white cross of the caption bar.
class CaptionCloseButton : public QAbstractButton {
 public:
  // Takes no focus, so the focus stays on the box's answer buttons.
  explicit CaptionCloseButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Schließen"));
  }

 protected:
  // Hovered or pressed, a translucent white rounded square (alpha 50, or 90 while down) lies
  // behind the cross, whose arms run corner to corner 7 pixels inside the button.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, isDown() ? 90 : 50));
      p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(7, 7, -7, -7);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
  }
  // The hover look depends on underMouse, so entering and leaving must repaint.
  void enterEvent(QEnterEvent* e) override {
    update();
    QAbstractButton::enterEvent(e);
  }
  void leaveEvent(QEvent* e) override {
    update();
    QAbstractButton::leaveEvent(e);
  }
};

}  // namespace

TfrmHtmlBoxLinux::TfrmHtmlBoxLinux(QWidget* owner, const QString& caption, const QString& pictureName,
                                   int pictureLeft)
    : Form(owner) {
  setFrameless(true);
  setCentreOnShow(true);
  setFixedSize(kWidth, kHeight);
  setWindowTitle(caption);

  panelMain = new platform::Panel(this);
  panelMain->setObjectName(QStringLiteral("panelMain"));
  panelMain->setGeometry(rect());
  panelMain->setColor(Qt::white);
  panelMain->setColorTo(toQColor(kPanelTo));
  panelMain->setBorderColor(toQColor(kInfoBorder));

  captionBar = new platform::Panel(panelMain);
  // One pixel inside the main panel's border on each side, so 463 wide; the close cross takes the
  // bar's 26-pixel right end, from x 437.
  captionBar->setGeometry(1, 1, kWidth - 2, kCaptionHeight);
  captionBar->setColor(toQColor(kCaptionFrom));
  captionBar->setColorTo(toQColor(kCaptionTo));
  captionBar->setCaption(caption);
  captionBar->setCaptionColor(Qt::white);
  QFont captionFont = font();
  captionFont.setBold(true);
  captionBar->setFont(captionFont);
  captionBar->setDragsWindow(true);

  btnCaptionClose = new CaptionCloseButton(captionBar);
  btnCaptionClose->setGeometry(captionBar->width() - kCaptionHeight, 0, kCaptionHeight, kCaptionHeight);
  // The hidden lines are cleared before closing, so a box closed this way no longer carries its
  // details. Any exception thrown here is passed by guarded to the exception reporter.
  connect(btnCaptionClose, &QAbstractButton::clicked, this, [this] {
    platform::guarded([this] {
      fMoreInfos.clear();
      close();
    });
  });

  picture = new platform::ImageView(panelMain);
  picture->setObjectName(QStringLiteral("picture"));
  // pictureLeft is 8 for the message box and 18 for the question box.
  picture->setGeometry(pictureLeft, kPictureTop, kPictureSize, kPictureSize);
  picture->setFit(platform::ImageView::Fit::Proportional);
  picture->setPicture(programResources().namedPicture(pictureName));

  sTxtMsgCapation = new QLabel(QStringLiteral("Nachricht"), panelMain);
  sTxtMsgCapation->setObjectName(QStringLiteral("sTxtMsgCapation"));
  // Fills the gap between the caption bar and the info panel: x 128, y 34, 321 wide and 26 high,
  // ending 4 pixels above the panel.
  sTxtMsgCapation->setGeometry(kInfoPanel.left(), kCaptionHeight + 8, kInfoPanel.width(),
                               kInfoPanel.top() - kCaptionHeight - 12);
  sTxtMsgCapation->setAlignment(Qt::AlignCenter);
  sTxtMsgCapation->setTextFormat(Qt::PlainText);
  QFont headlineFont = font();
  headlineFont.setBold(true);
  headlineFont.setPointSizeF(headlineFont.pointSizeF() * 1.2);
  sTxtMsgCapation->setFont(headlineFont);

  infoPanel = new platform::Panel(panelMain);
  infoPanel->setObjectName(QStringLiteral("infoPanel"));
  infoPanel->setGeometry(kInfoPanel);
  infoPanel->setColor(Qt::white);
  infoPanel->setCornerRadius(10);
  infoPanel->setBorderColor(toQColor(kInfoBorder));
  infoPanel->setShadowSize(10);

  messageText = new platform::HtmlText(infoPanel);
  messageText->setObjectName(QStringLiteral("messageText"));
  const QRect body = infoPanel->bodyRect();
  // The text sits inside the panel's body, 8 pixels in on the left and 6 on the other sides.
  messageText->setGeometry(body.adjusted(8, 6, -6, -6));
  messageText->setLinkColor(QColor(0x80, 0x80, 0x80));
  messageText->setAutoScroll(true);
  messageText->setWheelStep(kWheelStep);
  // Clicks on links in the message come to messageTextAnchorClick, which acts only on "details".
  messageText->onAnchorClick = [this](const QString& href) { messageTextAnchorClick(href); };

  // Never shown: copyMessageToClipboard fills it only to copy its text to the clipboard.
  memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("memo"));
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->hide();

  // Ctrl+C is taken on key release; returning false leaves every other key to the form.
  onKeyUp = [this](QKeyEvent& e) {
    if (e.key() == Qt::Key_C && e.modifiers().testFlag(Qt::ControlModifier)) {
      copyMessageToClipboard();
      return true;
    }
    return false;
  };
  onMouseWheel = [this](const WheelInfo& wheel) { return scrollByWheel(wheel); };
}

void TfrmHtmlBoxLinux::init(const QString& staticText) {
  // An empty staticText keeps the headline, "Nachricht" by default, but the message lines are
  // emptied in every case.
  if (!staticText.isEmpty()) sTxtMsgCapation->setText(staticText);
  messageText->clear();
}

void TfrmHtmlBoxLinux::addLine(const QString& txt, bool withBR) {
  messageText->addLine(withBR ? txt + QStringLiteral("<br/>") : txt);
}

void TfrmHtmlBoxLinux::addMoreLine(const QString& txt, bool withBR) {
  fMoreInfos.append(withBR ? txt + QStringLiteral("<br/>") : txt);
}

void TfrmHtmlBoxLinux::addMoreLines(const QStringList* lines, bool withBR) {
  if (!lines) return;
  for (const QString& line : *lines) addMoreLine(line, withBR);
}

void TfrmHtmlBoxLinux::setHeaderColor(platform::TColor color) {
  const QColor c = toQColor(color);
  if (!c.isValid()) return;
  captionBar->setColor(platform::lighterTint(c, 25));
  captionBar->setColorTo(c);
  QPalette palette = sTxtMsgCapation->palette();
  palette.setColor(QPalette::WindowText, c);
  sTxtMsgCapation->setPalette(palette);
}

void TfrmHtmlBoxLinux::messageTextAnchorClick(const QString& href) {
  // For any other link, or with no hidden lines, nothing changes and the link line stays.
  if (href != QLatin1String("details") || fMoreInfos.isEmpty()) return;
  QStringList lines = messageText->lines();
  // The last line, where the link stands, is dropped. Three shown lines and three hidden ones give
  // 3 - 1 + 3 = 5 lines.
  if (!lines.isEmpty()) lines.removeLast();
  lines += fMoreInfos;
  // Shown once: a second "details" link must not replace another line.
  fMoreInfos.clear();
  messageText->setLines(lines);
}

QString TfrmHtmlBoxLinux::logText() const {
  // The message and its details, without the link that opens them.
  QString html;
  // Lines holding the details link are left out, and the hidden lines are added whether shown or
  // not. The whole is turned into plain text, and each non-blank trimmed line becomes one part
  // after the headline. For example "&lt;kein Zugriff&gt;<br/>" gives "<kein Zugriff>", a run of
  // spaces collapses to one, and an empty "<br/>" line gives no part.
  for (const QString& line : messageText->lines())
    if (!line.contains(QStringLiteral("href=\"details\""))) html += line;
  html += fMoreInfos.join(QString());
  QStringList parts{sTxtMsgCapation->text()};
  for (const QString& line : QTextDocumentFragment::fromHtml(html).toPlainText().split(QLatin1Char('\n'))) {
    if (!line.trimmed().isEmpty()) parts << line.trimmed();
  }
  return parts.join(QStringLiteral(" | "));
}

void TfrmHtmlBoxLinux::copyMessageToClipboard() {
  memo->clear();
  QStringList plain;
  // Only "<br/>" is removed, so other markup such as a link is copied as written. Hidden lines not
  // yet shown are not copied.
  for (QString line : messageText->lines()) plain << line.remove(QStringLiteral("<br/>"));
  memo->setPlainText(plain.join(QLatin1Char('\n')));
  memo->selectAll();
  memo->copy();
  // Emptied again so the hidden editor keeps no copy of the text.
  memo->clear();
}

bool TfrmHtmlBoxLinux::scrollByWheel(const WheelInfo& wheel) {
  // The wheel is handled only when the child under the pointer is panelMain, not over the form
  // itself, and never for a zero delta; returning false leaves it to the form.
  if (wheel.widgetAtPointer == this || wheel.childAtPointer != panelMain || wheel.delta == 0) return false;
  const int offset = messageText->scrollOffset();
  if (wheel.delta < 0) {
    // A step down is taken only while the offset is below the last position, content height minus
    // view height. A step up stops at 0.
    if (offset < messageText->contentHeight() - messageText->viewHeight())
      messageText->setScrollOffset(offset + kWheelStep);
  } else {
    messageText->setScrollOffset(std::max(0, offset - kWheelStep));
  }
  return true;
}

TfrmMessageDlgLinux::TfrmMessageDlgLinux(QWidget* owner)
    : TfrmHtmlBoxLinux(owner, QStringLiteral("Info"), QStringLiteral("msg-info"), 8) {
  btnClose = new platform::SmoothButton(QStringLiteral("Ok"), panelMain);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  // The button's right edge lines up with the panel's: right() is 448, so the button starts at 449
  // - 90 = 359.
  btnClose->setGeometry(QRect(QPoint(kInfoPanel.right() + 1 - kButtonSize.width(), kButtonTop), kButtonSize));
  btnClose->setModalResult(mrOk);
  // Ok is both the default and the cancel button, so Enter and Esc each answer 1.
  setDefaultButton(btnClose);
  setCancelButton(btnClose);
  btnClose->setFocus();
}

TfrmConfirmDlgLinux::TfrmConfirmDlgLinux(QWidget* owner)
    : TfrmHtmlBoxLinux(owner, QStringLiteral("Nachfrage"), QStringLiteral("msg-question"), 18) {
  btnNo = new platform::SmoothButton(QStringLiteral("nein"), panelMain);
  btnNo->setObjectName(QStringLiteral("btnNo"));
  btnNo->setGeometry(QRect(QPoint(kInfoPanel.right() + 1 - kButtonSize.width(), kButtonTop), kButtonSize));
  btnNo->setModalResult(mrCancel);
  btnYes = new platform::SmoothButton(QStringLiteral("ja"), panelMain);
  btnYes->setObjectName(QStringLiteral("btnYes"));
  // "ja" stands 10 pixels left of "nein", from x 259, and comes before it in the Tab order; one
  // Tab from the focused "nein" reaches "ja".
  btnYes->setGeometry(QRect(QPoint(btnNo->x() - 10 - kButtonSize.width(), kButtonTop), kButtonSize));
  btnYes->setModalResult(mrOk);
  setTabOrder(btnYes, btnNo);
  // Every question of the program asks whether to give up something the
  // user made ("ja" loses it): "nein", the answer that keeps it, has the
  // focus and is what Enter and Esc give, so that a hurried key loses
  // nothing. "ja" takes a click, or Tab and Space; Enter gives the focused
  // button, so a "ja" reached by Tab takes Enter as well.
  setDefaultButton(btnNo);
  setCancelButton(btnNo);
  onKeyDown = [this](QKeyEvent& e) {
    const bool enter = e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
    // Handles only a plain Enter or Return, with the keypad flag allowed, while "ja" has the
    // focus, and then clicks "ja". Every other key returns false and goes on to the form, where
    // "nein", as default button, answers Enter.
    if (!enter || (e.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || focusWidget() != btnYes) return false;
    // A held key repeats without clicking again, but the repeats still count as handled.
    if (!e.isAutoRepeat()) btnYes->click();
    return true;
  };
  // The focus starts on "nein", the answer that keeps.
  btnNo->setFocus();
}

void showErrorBox(const QString& message) {
  // Owned by the active window, so the box is centred over it. Each line is HTML-escaped and ends
  // with "<br/>", so "Datei <a.xml> fehlt\nzweite Zeile" shows as two lines with the angle
  // brackets as text.
  TfrmMessageDlgLinux box(QApplication::activeWindow());
  box.init(QStringLiteral("Fehler"));
  const QStringList lines = message.split(QLatin1Char('\n'));
  for (const QString& line : lines) box.addLine(line.toHtmlEscaped(), true);
  box.showModal();
}

}  // namespace ui
