// One running copy of the program per user data folder.
//
// The copy that holds the lock file "quendral.lock" in the data folder is the
// running copy. Once its window is up it listens on a local socket named
// after the folder (a hash of its path, in the user's runtime folder), and a
// later start on the same folder asks it there to bring its window to the
// front instead of running beside it.
//
// - Two starts at once: the lock file decides, atomically, which one runs.
// - A copy that has gone (kill -9, power loss) leaves a stale lock: its
//   process no longer runs on this computer, or the computer has started
//   again since; the next start takes the lock over. Only the holder of the
//   lock removes a socket left behind and listens, so no start removes the
//   socket of a copy that runs.
// - A copy that holds the lock but does not answer (hung, stopped, or running
//   on another computer that shares the folder over the network) is reported
//   as such; the caller then ends instead of running beside it.
//
// The request is one line, "raise"; the running copy answers "ok" once its
// window is in front. A copy whose window has already closed does not answer
// but closes the connection, and the later start tries again until the lock
// is free.
#pragma once

#include <functional>
#include <memory>

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace ui::platform {

class SingleInstance : public QObject {
 public:
  // How long a later start waits for the running copy's answer once it has
  // reached its socket.
  static constexpr int kAnswerMs = 5000;
  // How long after taking the lock a copy may take to put up its window and
  // listen: a start in that time waits for it.
  static constexpr int kStartUpMs = 30000;

  enum class Claim {
    Running,       // this copy holds the folder: run
    Unguarded,     // the lock file cannot be made (see errorString()): run;
                   // nothing can be saved in the folder either
    HandedOver,    // another copy runs and came to the front: end (status 0)
    NotAnswering,  // another copy holds the folder but does not answer: end
  };

  // What the lock file tells of the copy that holds it.
  struct Holder {
    qint64 pid = 0;
    QString hostName;
    bool onThisComputer = true;
  };

  // `dataFolder`: the user's data folder, created when missing.
  explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
  // Stops listening and releases the lock.
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Decides whether this start runs. Blocks while it waits for the running
  // copy: up to answerMs for its answer, and while the copy holding the lock
  // has not listened yet, until startUpMs after it took the lock (at least
  // answerMs, at most startUpMs from now). Reads and writes nothing in the
  // folder but the lock file (and that only when this copy takes it). Call
  // once.
  Claim claim(int answerMs = kAnswerMs, int startUpMs = kStartUpMs);

  // For the running copy (Running): from now on, a later start's request
  // calls `bringToFront`, which returns whether the window came to the front
  // (false: it has closed; the request is not answered). Returns false, with
  // errorString(), when the socket cannot be listened on; the copy still
  // runs, and later starts then report it as not answering.
  bool serve(std::function<bool()> bringToFront);
  // Stops answering (the copy is ending); the lock stays until destruction.
  void stopServing();

  // Whether this copy holds the lock (after a claim() that gave Running).
  bool isHolder() const;
  const QString& dataFolder() const { return dataFolder_; }
  QString lockFilePath() const;
  // The local socket's name for the folder (a path in the runtime folder),
  // known after claim().
  const QString& serverName() const { return serverName_; }
  // NotAnswering: the copy that holds the lock, as far as its file tells.
  const Holder& holder() const { return holder_; }
  // Unguarded, or a failed serve(): what went wrong.
  const QString& errorString() const { return error_; }

  // The socket name for a data folder: the same for every spelling of one
  // folder's path, different for different folders.
  static QString serverNameFor(const QString& dataFolder);

  // Brings a top-level window to the front: out of the minimized state,
  // shown, raised and activated; a modal window open over it (a box, a
  // dialog) is raised and activated above it.
  static void bringToFront(QWidget& window);

 private:
  void answer(QLocalSocket* connection);
  void readHolder();

  QString dataFolder_;
  QString serverName_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  std::function<bool()> bringToFront_;
  Holder holder_;
  QString error_;
};

}  // namespace ui::platform
