// The narrow interface through which the core talks to the user: message boxes, input
// boxes and the event pump. Implemented with Qt widgets, for the console, and by tests.
#pragma once

#include <QString>
#include <optional>

namespace kvs {

// Message-box answers (the platform's numbers; they equal the answer words).
enum BoxAnswer : int {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
    kAnswerYes = 6,
    kAnswerNo = 7,
};

// Message-box style codes: buttons in the low bits, icons above.
enum BoxStyle : int {
    kButtonsOk = 0,
    kButtonsOkCancel = 1,
    kButtonsAbortRetryIgnore = 2,
    kButtonsYesNoCancel = 3,
    kButtonsYesNo = 4,
    kButtonsRetryCancel = 5,
    kIconError = 16,
    kIconQuestion = 32,
    kIconWarning = 48,
    kIconInformation = 64,
    // The second or third button is the default instead of the first.
    kDefaultButton2 = 256,
    kDefaultButton3 = 512,
};

// The answers that a style's buttons offer, in button order.
int ButtonsOf(int style, int answers[3]);
// The index of the default button among the `count` buttons of a style: the first unless
// the style names another.
int DefaultButtonOf(int style, int count);

class DesktopService {
public:
    enum class BoxKind { Message, Error };

    virtual ~DesktopService() = default;

    // Shows a message box; returns the answer (BoxAnswer).
    virtual int MessageBox(const QString& text, int style, const QString& title, BoxKind kind) = 0;
    // Asks for a line of text; nullopt when cancelled.
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& defaultText,
                                            const QString& title) = 0;
    // Runs pending window events once.
    virtual void ProcessEvents() = 0;
    // Whether anything can still deliver events (open windows, timers). The wait for
    // events ends when nothing can.
    virtual bool HasEventSources() = 0;
    // Sleeps, letting events run where the implementation can.
    virtual void Sleep(int milliseconds);
};

} // namespace kvs
