// A hook that lets tests (and nothing else) answer modal forms: when a
// handler is installed, every form shown modally calls it once its modal
// loop runs. The handler inspects the form and ends it, for example with
// Form::setModalResult or simulated clicks.
#pragma once

#include <functional>

namespace ui::platform {

class Form;

class ModalHost {
 public:
  using Handler = std::function<void(Form& form)>;

  // Installs a handler for the lifetime of the object and restores the
  // previous one afterwards.
  explicit ModalHost(Handler handler);
  ~ModalHost();
  ModalHost(const ModalHost&) = delete;
  ModalHost& operator=(const ModalHost&) = delete;

  // The installed handler; empty when none.
  static const Handler& current();

 private:
  Handler previous_;
};

}  // namespace ui::platform
