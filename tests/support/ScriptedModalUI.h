// A modal-UI service for tests: records every dialog and answers from a script.
#pragma once

#include "Dialogs.h"

#include <deque>
#include <vector>

// Installs itself as the modal-UI service when constructed and puts the former one back when
// destroyed, so it works for as long as it lives. Each call stores its request first, then takes
// the front entry of the queue for that kind of dialog. An empty queue is no error: the call falls
// back to a fixed answer.
class ScriptedModalUI : public ModalUI {
public:
    // setModalUI hands back the service it replaces, so nested objects must be destroyed in
    // reverse order.
    ScriptedModalUI() : previous_(setModalUI(this)) {}
    ~ScriptedModalUI() override { setModalUI(previous_); }

    int messageBox(const MessageRequest& request) override
    {
        messages.push_back(request);
        // A Yes/No question with nothing queued gets mrNone, so a test that needs a choice must
        // queue it.
        if (answers.empty()) return request.buttons.Contains(mbOK) ? mrOk : mrNone;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    bool selectFolder(const FolderRequest& request, UnicodeString& chosen) override
    {
        folderRequests.push_back(request);
        if (folderAnswers.empty()) return false;
        chosen = folderAnswers.front();
        folderAnswers.pop_front();
        return !chosen.IsEmpty();
    }

    bool saveFile(const SaveFileRequest& request, UnicodeString& chosen) override
    {
        saveRequests.push_back(request);
        if (saveAnswers.empty()) return false;
        chosen = saveAnswers.front();
        saveAnswers.pop_front();
        return !chosen.IsEmpty();
    }

    bool openFile(const OpenFileRequest& request, UnicodeString& chosen) override
    {
        openRequests.push_back(request);
        if (openAnswers.empty()) return false;
        chosen = openAnswers.front();
        openAnswers.pop_front();
        return !chosen.IsEmpty();
    }

    std::vector<MessageRequest> messages;
    std::deque<int> answers;
    std::vector<FolderRequest> folderRequests;
    std::deque<UnicodeString> folderAnswers;  // an empty entry cancels
    std::vector<SaveFileRequest> saveRequests;
    std::deque<UnicodeString> saveAnswers;  // an empty entry cancels
    std::vector<OpenFileRequest> openRequests;
    std::deque<UnicodeString> openAnswers;  // an empty entry cancels

private:
    ModalUI* previous_;
};
