#include "ui/platform/application.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QTranslator>

#include "ui/platform/exception_guard.h"

namespace ui::platform {

bool installFrameworkTranslation() {
  if (!QCoreApplication::instance()) return false;
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                        QStringLiteral("_"), dir)) {
    return false;
  }
  // The application owns the translator from here on.
  return QCoreApplication::installTranslator(translator.release());
}

namespace {

// Page pictures are large (a page at screen width is some 20 MB, and its
// rendering passes through two more buffers of that size) and come and go
// with every page shown. Left to its defaults, the C library maps each of
// them afresh and returns it to the system when freed, so every page pays
// for faulting all its memory in again, which costs far more than drawing
// it. Buffers of up to 64 MB therefore come from the heap, and up to 128 MB
// of freed heap is kept for the next page.
void keepPagePicturesInTheHeap() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  keepPagePicturesInTheHeap();
  translationLoaded_ = installFrameworkTranslation();
}

Application::~Application() = default;

Application* Application::instance() {
  return qobject_cast<Application*>(QCoreApplication::instance());
}

void Application::setTitle(const QString& title) { title_ = title; }

void Application::registerCursor(int number, const QCursor& cursor) { cursors_[number] = cursor; }

QCursor Application::cursor(int number) const {
  auto it = cursors_.find(number);
  return it == cursors_.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

bool Application::hasFontFamily(const QString& family) {
  const QStringList families = QFontDatabase::families();
  for (const QString& f : families) {
    if (f.compare(family, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

int Application::logicalDpiX() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

int Application::logicalDpiY() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

bool Application::admitMouseEvent(QObject* receiver, const QEvent* event) {
  if (!event->spontaneous() || !receiver->isWidgetType()) return true;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      lastPress_ = receiver;
      withheldClick_ = nullptr;
      return true;
    case QEvent::MouseButtonDblClick:
      if (lastPress_ == receiver) return true;
      withheldClick_ = receiver;
      withheldButton_ = static_cast<const QMouseEvent*>(event)->button();
      return false;
    case QEvent::MouseButtonRelease:
      if (!withheldClick_ || withheldClick_ != receiver ||
          static_cast<const QMouseEvent*>(event)->button() != withheldButton_)
        return true;
      withheldClick_ = nullptr;
      return false;
    default:
      return true;
  }
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    // A withheld event counts as handled: nobody else gets it either.
    if (receiver && event && !admitMouseEvent(receiver, event)) return true;
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportException(currentExceptionText());
    return false;
  }
}

}  // namespace ui::platform
