// A vertical menu of large items of which one is the active one: the
// active item is drawn taller and highlighted. Clicking an inactive item
// makes it the active one; the program may refuse to let the active item go.
#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace ui::platform {

class PolyMenu : public QWidget {
  Q_OBJECT

 public:
  struct Item {
    QString caption;
    int height = 35;
    int tag = 0;
  };

  explicit PolyMenu(QWidget* parent = nullptr);

  int addItem(const QString& caption, int height);
  int count() const { return int(items_.size()); }
  Item& item(int index) { return items_.at(std::size_t(index)); }
  const Item& item(int index) const { return items_.at(std::size_t(index)); }
  void setItemHeight(int index, int height);

  int selectedIndex() const { return selected_; }
  // Selects without running the handlers.
  void setSelectedIndex(int index);

  void setColors(const QColor& text, const QColor& selectedText, const QColor& selectedBackground);
  void setItemFont(const QFont& font);

  // Runs when the user clicks an item that is not selected; the handler
  // decides what becomes selected (setSelectedIndex).
  std::function<void(int index)> onItemSelect;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int itemAt(int y) const;

  std::vector<Item> items_;
  int selected_ = -1;
  int hot_ = -1;
  QColor text_{0x5E, 0x5E, 0x5E};
  QColor selectedText_{Qt::white};
  QColor selectedBackground_{0x51, 0x8E, 0xB7};
  QFont itemFont_;
};

}  // namespace ui::platform
