#pragma once
// The platform's simple message dialog as the whole program uses it: a type
// (error, warning, information, confirmation), a text in which "\r" breaks
// lines, a set of buttons and the pressed button as the answer.
//
// Every message dialog of the program passes through one process-wide
// interceptor when one is set, so tests read the messages and answer the
// questions without a window.

#include "controls/MessageButtons.h"
#include "data/UserMessages.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QMessageBox;
class QWidget;

namespace rendo::controls {

using rendo::data::DialogType;

struct MessageRequest {
    DialogType type = DialogType::Information;
    std::string caption; // window title
    std::string text;    // UTF-8, "\r" breaking lines
    MessageButtons buttons;
};

using MessageInterceptor = std::function<MessageResult(const MessageRequest&)>;

class MessageBoxes {
public:
    // Shows the dialog (modal) over `parent`, or over the active window.
    static MessageResult Show(DialogType type, const std::string& text, MessageButtons buttons = kButtonsOK,
                              QWidget* parent = nullptr);

    // The dialog Show presents, not yet shown (for pictures of the messages).
    static std::unique_ptr<QMessageBox> MakeDialog(DialogType type, const std::string& text,
                                                   MessageButtons buttons = kButtonsOK, QWidget* parent = nullptr);

    // The interceptor's answer when one is set, otherwise `showDialog()`.
    static MessageResult Route(const MessageRequest& request, const std::function<MessageResult()>& showDialog);

    // An empty function removes the interceptor.
    static void SetInterceptor(MessageInterceptor interceptor);
    static bool HasInterceptor();

    // "エラー", "警告", "情報", "確認".
    static std::string Caption(DialogType type);
    // The text as shown: "\r\n" and "\r" become line breaks; trailing breaks
    // are dropped.
    static QString DisplayText(const std::string& text);
};

// Sets an interceptor for one scope and puts the previous one back.
class ScopedMessageInterceptor {
public:
    explicit ScopedMessageInterceptor(MessageInterceptor interceptor);
    ~ScopedMessageInterceptor();
    ScopedMessageInterceptor(const ScopedMessageInterceptor&) = delete;
    ScopedMessageInterceptor& operator=(const ScopedMessageInterceptor&) = delete;

private:
    MessageInterceptor previous_;
};

} // namespace rendo::controls
