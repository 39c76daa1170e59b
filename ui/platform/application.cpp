#include "ui/platform/application.h"

#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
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

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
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

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportException(currentExceptionText());
    return false;
  }
}

}  // namespace ui::platform
