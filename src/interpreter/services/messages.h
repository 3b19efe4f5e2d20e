// Messages between programs: named channels that scripts of other processes (of this
// user) send texts to. The defaults deliver nothing.
#pragma once

#include <QString>
#include <optional>

namespace kvs {

class MessageChannels {
public:
    virtual ~MessageChannels() = default;

    // Opens a channel to receive on; false when it cannot be opened.
    virtual bool Listen(const QString& channel) {
        (void)channel;
        return false;
    }
    // Sends a text to a channel; false when nobody can receive it.
    virtual bool Send(const QString& channel, const QString& text) {
        (void)channel, (void)text;
        return false;
    }
    // The next text received on a channel this program listens to, if any.
    virtual std::optional<QString> Receive(const QString& channel) {
        (void)channel;
        return std::nullopt;
    }
    // Closes every channel (at the end of a run).
    virtual void CloseAll() {}
};

} // namespace kvs
