#include "platform/host/presenter.h"

namespace host {

std::unique_ptr<Presenter> make_terminal_presenter(emu::Machine& /*machine*/, std::string& error) {
    error = "the terminal presenter is not built yet";
    return nullptr;
}

}  // namespace host
