// A shared library opened when first needed: a run that never needs it does not load it,
// and everything it links, at start-up. Its functions are looked up by name with the type
// their header declares.
#pragma once

#include <QLibrary>
#include <QString>

namespace kvs {

class OnDemandLibrary {
public:
    // The library as the linker names it: "curl" and 4 for libcurl.so.4.
    OnDemandLibrary(const char* name, int version) : library_(QString::fromLatin1(name), version) {}

    // Opens the library on the first call; false when it cannot be opened.
    bool Open() {
        if (!tried_) {
            tried_ = true;
            library_.load();
        }
        return library_.isLoaded();
    }
    // Why the library could not be opened.
    QString Error() const { return library_.errorString(); }
    // The function of that name, of the declared type Fn (null when missing).
    template <typename Fn> Fn* Function(const char* symbol) {
        return Open() ? reinterpret_cast<Fn*>(library_.resolve(symbol)) : nullptr;
    }

private:
    QLibrary library_;
    bool tried_ = false;
};

} // namespace kvs
