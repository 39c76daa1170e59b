// A one-line text edit with change and Enter handlers, a placeholder and a
// list of earlier entries offered below it while the user types.
#pragma once

#include <functional>

#include <QLineEdit>
#include <QStringList>

class QStringListModel;

namespace ui::platform {

class Edit : public QLineEdit {
  Q_OBJECT

 public:
  explicit Edit(QWidget* parent = nullptr);

  std::function<void(const QString& text)> onChange;  // each edit by the user or the program
  std::function<void()> onEnter;                       // Enter pressed in the edit

  // The earlier entries offered, in this order, below the edit while what
  // the user typed begins one of them (in any case). The edit keeps one
  // lookup list for its life and only changes its entries, so they may be
  // replaced at any time, also from onEnter while the list is open and
  // handling that very key: an open list takes the new entries once it has
  // handled the key.
  void setLookupItems(const QStringList& items);
  const QStringList& lookupItems() const { return lookupItems_; }
  // The open list lines up with this widget (the frame the edit is drawn
  // in) instead of with the edit: as wide as it, right below it. Null: the
  // edit itself.
  void setLookupFrame(QWidget* frame) { lookupFrame_ = frame; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillLookupList();
  void alignLookupList();

  QStringList lookupItems_;
  QStringListModel* lookupModel_ = nullptr;
  bool lookupFillQueued_ = false;
  QWidget* lookupFrame_ = nullptr;
};

}  // namespace ui::platform
