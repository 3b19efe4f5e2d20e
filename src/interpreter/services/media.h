// Media playback: the device command language of sound and video files, music text, and
// the system sounds. The defaults answer as a machine without sound.
#pragma once

#include <QString>

namespace kvs {

class MediaService {
public:
    virtual ~MediaService() = default;

    // Runs one device command ("open ... alias ...", "play ...", "status ... mode" ...);
    // the answer text goes to `result`. 0 on success, else the device error number.
    virtual int Command(const QString& command, QString& result) {
        (void)command;
        result.clear();
        return 263; // no such device
    }
    // Plays a file from the start (a repeat restarts it whenever it stops).
    virtual bool Play(const QString& path, bool repeat) {
        (void)path, (void)repeat;
        return false;
    }
    virtual void Pause() {}
    virtual void Resume() {}
    virtual void Stop() {}
    // Whether repeated playback stopped and should be restarted; cheap, called between
    // lines while a repeat is on.
    virtual bool RepeatDue() { return false; }
    // Plays a text of the music macro language; false when it cannot be played.
    virtual bool PlayMusic(const QString& music) {
        (void)music;
        return false;
    }
    // Stops everything and releases the devices (at the end of a run).
    virtual void CloseDown() {}
};

} // namespace kvs
