#include "ui/platform/single_instance.h"

#include <algorithm>

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QWidget>

namespace ui::platform {
namespace {

constexpr const char* kLockFileName = "quendral.lock";
constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";
// Longer lines are no request of the program.
constexpr qint64 kMaxLine = 64;
// A socket's path is limited to 108 bytes on Linux.
constexpr qsizetype kMaxSocketPath = 100;
constexpr int kConnectMs = 1000;
constexpr int kRetryMs = 100;

// What became of one request to the running copy.
enum class Reply {
  NoServer,  // nobody listens on the socket (yet, or any more)
  Closed,    // the connection closed without an answer: the copy is ending
  Silent,    // connected, but no answer in time: the copy hangs
  Ok,        // the copy came to the front
};

Reply ask(const QString& serverName, int answerMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(kConnectMs)) return Reply::NoServer;
  socket.write(kRequest);
  QElapsedTimer clock;
  clock.start();
  QByteArray reply;
  while (!reply.contains('\n')) {
    const qint64 left = answerMs - clock.elapsed();
    if (left <= 0) return Reply::Silent;
    const bool arrived = socket.waitForReadyRead(int(left));
    reply += socket.readAll();
    if (reply.size() > kMaxLine) return Reply::Closed;
    if (!arrived && socket.state() != QLocalSocket::ConnectedState && !reply.contains('\n')) return Reply::Closed;
  }
  return reply == kAnswer ? Reply::Ok : Reply::Closed;
}

// Milliseconds since the file was last written; 0 when it is unknown or
// lies in the future.
qint64 ageMs(const QString& file) {
  const QDateTime written = QFileInfo(file).lastModified();
  if (!written.isValid()) return 0;
  return std::max<qint64>(0, written.msecsTo(QDateTime::currentDateTime()));
}

void unminimizeRaiseActivate(QWidget& window) {
  const Qt::WindowStates state = window.windowState();
  if (state.testFlag(Qt::WindowMinimized)) window.setWindowState(state & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(QDir::cleanPath(QDir(dataFolder).absolutePath())) {}

SingleInstance::~SingleInstance() {
  stopServing();
  lock_.reset();
}

QString SingleInstance::lockFilePath() const { return dataFolder_ + QLatin1Char('/') + QLatin1String(kLockFileName); }

QString SingleInstance::serverNameFor(const QString& dataFolder) {
  const QFileInfo info(dataFolder);
  QString path = info.canonicalFilePath();
  if (path.isEmpty()) path = QDir::cleanPath(info.absoluteFilePath());
  const QString name = QStringLiteral("quendral-") +
                       QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256)
                                               .toHex()
                                               .left(16));
  // The user's runtime folder is the user's own; a name without folder
  // lands in the shared temporary folder.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty() && QFile::encodeName(runtime).size() + 1 + name.size() <= kMaxSocketPath)
    return runtime + QLatin1Char('/') + name;
  return name;
}

SingleInstance::Claim SingleInstance::claim(int answerMs, int startUpMs) {
  if (!QDir().mkpath(dataFolder_)) {
    error_ = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(dataFolder_);
    return Claim::Unguarded;
  }
  serverName_ = serverNameFor(dataFolder_);
  lock_ = std::make_unique<QLockFile>(lockFilePath());
  // The lock is held as long as the copy runs: only a copy that has gone
  // leaves a stale one, never an old age.
  lock_->setStaleLockTime(0);

  QElapsedTimer clock;
  clock.start();
  qint64 waitForServerUntil = -1;
  for (;;) {
    if (lock_->tryLock(0)) return Claim::Running;
    if (lock_->error() != QLockFile::LockFailedError) {
      error_ = QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden.").arg(lockFilePath());
      lock_.reset();
      return Claim::Unguarded;
    }
    readHolder();
    switch (ask(serverName_, answerMs)) {
      case Reply::Ok:
        return Claim::HandedOver;
      case Reply::Silent:
        return Claim::NotAnswering;
      case Reply::Closed:
      case Reply::NoServer:
        break;
    }
    // The holder does not listen: it is starting or ending, or it runs on
    // another computer. A young lock gets the time a start may take.
    if (waitForServerUntil < 0) {
      const qint64 left =
          std::clamp<qint64>(startUpMs - ageMs(lockFilePath()), answerMs, std::max(answerMs, startUpMs));
      waitForServerUntil = clock.elapsed() + left;
    }
    if (clock.elapsed() >= waitForServerUntil) return Claim::NotAnswering;
    QThread::msleep(kRetryMs);
  }
}

void SingleInstance::readHolder() {
  Holder holder;
  QString application;
  if (lock_->getLockInfo(&holder.pid, &holder.hostName, &application)) {
    holder.onThisComputer = holder.hostName.isEmpty() || holder.hostName == QSysInfo::machineHostName();
    holder_ = holder;
  }
}

bool SingleInstance::isHolder() const { return lock_ && lock_->isLocked(); }

bool SingleInstance::serve(std::function<bool()> bringToFront) {
  if (!isHolder()) return false;
  stopServing();
  bringToFront_ = std::move(bringToFront);
  auto server = std::make_unique<QLocalServer>(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a copy that has gone; no copy that runs owns it, as
  // this one holds the lock.
  QLocalServer::removeServer(serverName_);
  if (!server->listen(serverName_)) {
    error_ = QStringLiteral("Der Anschluss %1 kann nicht geöffnet werden: %2").arg(serverName_, server->errorString());
    return false;
  }
  server_ = server.release();
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* connection = server_->nextPendingConnection()) {
      connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
      connect(connection, &QLocalSocket::readyRead, this, [this, connection] { answer(connection); });
    }
  });
  return true;
}

void SingleInstance::stopServing() {
  // Closing the server removes its socket.
  delete server_;
  server_ = nullptr;
}

void SingleInstance::answer(QLocalSocket* connection) {
  if (!connection->canReadLine()) {
    if (connection->bytesAvailable() > kMaxLine) {
      connection->abort();
      connection->deleteLater();
    }
    return;
  }
  const QByteArray request = connection->readLine(kMaxLine + 1);
  if (request == kRequest && bringToFront_ && bringToFront_()) {
    connection->write(kAnswer);
    connection->disconnectFromServer();
    return;
  }
  connection->abort();
  connection->deleteLater();
}

void SingleInstance::bringToFront(QWidget& window) {
  unminimizeRaiseActivate(window);
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != &window) unminimizeRaiseActivate(*modal);
}

}  // namespace ui::platform
