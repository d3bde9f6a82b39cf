#pragma once

// Whether a modal dialog is open: one of ours (a message box or a file
// dialog, even while a test answers it instead of the user) or any other
// modal widget. A window must not be deleted under an open dialog: its nested
// event loop would return into a dead parent.
namespace ModalDialogs {

bool anyOpen();

// Counts one of our dialogs as open for its lifetime.
class Open final
{
public:
    Open();
    ~Open();
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
};

} // namespace ModalDialogs
