// The floating editor of a note: a framed panel with a caption bar, a close
// button and a text field, which the user can move by its caption and resize
// by its frame.
#pragma once

#include <functional>

#include <QFrame>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace ui {

class NotePanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kBorder = 7;

  // The text field is borrowed: it moves into the panel and back out with
  // releaseEditor().
  NotePanel(QPlainTextEdit* editor, QWidget* parent);
  ~NotePanel() override;

  QPlainTextEdit* editor() const { return editor_; }
  // Hands the text field back to `parent`, hidden.
  void releaseEditor(QWidget* parent);
  QToolButton* closeButton() const { return close_; }

  // The close button was clicked.
  std::function<void()> onClose;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum Edge { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8, Move = 16 };
  int edgeAt(QPoint pos) const;
  void updateCursor(QPoint pos);

  QPlainTextEdit* editor_;
  QWidget* caption_;
  QLabel* title_;
  QToolButton* close_;
  int dragging_ = None;
  QPoint pressGlobal_;
  QRect pressGeometry_;
};

}  // namespace ui
