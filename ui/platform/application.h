// The application object: Qt's QApplication with the program's conventions.
//
// - Loads the German translation of Qt's own texts (button captions of file
//   dialogs and standard boxes).
// - Catches exceptions that escape an event handler (a last line of defence;
//   handlers of this program guard themselves, see exception_guard.h).
// - Keeps the program's application title apart from Qt's display name,
//   because Qt would append the display name to every window caption.
// - A registry of cursors by number and the screen facts the windows ask for.
// - Gives a widget the second click of a double click only when the first
//   click landed on it too (see admitMouseEvent).
#pragma once

#include <map>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QString>

namespace ui::platform {

class Application : public QApplication {
  Q_OBJECT

 public:
  // argc must outlive the application (Qt keeps a reference to it).
  Application(int& argc, char** argv);
  ~Application() override;

  // The running application, or null when none is of this class.
  static Application* instance();

  // The program's own title (as shown on the task bar of the original
  // desktop); window captions are set separately by each form.
  void setTitle(const QString& title);
  QString title() const { return title_; }

  // Whether a translation of Qt's texts into German was found and installed.
  bool frameworkTranslationLoaded() const { return translationLoaded_; }

  // Cursors registered under a number; an unknown number gives the arrow.
  void registerCursor(int number, const QCursor& cursor);
  QCursor cursor(int number) const;

  // Whether an installed font family has exactly this name (case ignored);
  // fontconfig substitutes "Calibri" or "Arial", which does not count here.
  static bool hasFontFamily(const QString& family);

  // Logical pixels per inch of the primary screen (96 on a plain desktop).
  static int logicalDpiX();
  static int logicalDpiY();

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  // A click can put another widget under the pointer (a list gives way to
  // the view it opens, a popup closes over a list). Qt hands
  // the second click of a double click to the widget under the pointer as
  // a double click and a release, without a press. A double click therefore
  // reaches only the widget that received the last press (the first click);
  // otherwise it is withheld, and so is the release that ends it, so the
  // widget sees nothing of that second click. Events the program sends
  // itself (not spontaneous) always pass.
  bool admitMouseEvent(QObject* receiver, const QEvent* event);

  // The widget that received the last press from the window system.
  QPointer<QObject> lastPress_;
  // The widget whose double click was withheld, until the release of that
  // button (which is withheld too).
  QPointer<QObject> withheldClick_;
  Qt::MouseButton withheldButton_ = Qt::NoButton;
  QString title_;
  bool translationLoaded_ = false;
  std::map<int, QCursor> cursors_;
};

// Installs the German translation of Qt's texts into the running
// application; returns false when it is not available. Called by
// Application's constructor; usable on a plain QApplication (tests).
bool installFrameworkTranslation();

}  // namespace ui::platform
