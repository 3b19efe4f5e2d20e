// The clipboard. The default is a clipboard of the process alone (no desktop to share
// one with), so that scripts that copy and paste still work in a terminal.
#pragma once

#include <QString>

namespace kvs {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual QString Text() { return text_; }
    virtual void SetText(const QString& text) { text_ = text; }
    // Whether the clipboard holds a picture, and saving it to / loading it from a file.
    virtual bool HasImage() { return false; }
    virtual bool SaveImage(const QString& path) {
        (void)path;
        return false;
    }
    virtual bool SetImageFromFile(const QString& path) {
        (void)path;
        return false;
    }

private:
    QString text_;
};

} // namespace kvs
