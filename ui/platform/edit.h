// A one-line text edit with change and Enter handlers and a placeholder.
#pragma once

#include <functional>

#include <QLineEdit>

namespace ui::platform {

class Edit : public QLineEdit {
  Q_OBJECT

 public:
  explicit Edit(QWidget* parent = nullptr);

  std::function<void(const QString& text)> onChange;  // each edit by the user or the program
  std::function<void()> onEnter;                       // Enter pressed in the edit
};

}  // namespace ui::platform
