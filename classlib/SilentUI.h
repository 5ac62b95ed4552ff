// The modal user interface of a run without windows: every message goes to a sink as
// text and is answered with its default button; no dialog is ever shown.
#pragma once

#include "Dialogs.h"

#include <functional>

class TSilentModalUI : public ModalUI {
public:
    // `error` is true for error and warning messages.
    using Sink = std::function<void(bool error, const UnicodeString& text)>;
    explicit TSilentModalUI(Sink sink) : sink_(std::move(sink)) {}

    int messageBox(const MessageRequest& request) override;
    // Nothing to choose without a person: each dialog counts as cancelled.
    bool selectFolder(const FolderRequest&, UnicodeString&) override { return false; }
    bool saveFile(const SaveFileRequest&, UnicodeString&) override { return false; }
    bool openFile(const OpenFileRequest&, UnicodeString&) override { return false; }

    int errorMessages() const { return errors_; }

private:
    Sink sink_;
    int errors_ = 0;
};

// Puts a modal UI in place for a scope and the previous one back at its end.
class ScopedModalUI {
public:
    explicit ScopedModalUI(ModalUI* replacement) : previous_(setModalUI(replacement)) {}
    ~ScopedModalUI() { setModalUI(previous_); }
    ScopedModalUI(const ScopedModalUI&) = delete;
    ScopedModalUI& operator=(const ScopedModalUI&) = delete;

private:
    ModalUI* previous_;
};
