// A family of services that a module loaded late may implement: the desktop module of a run
// whose boxes use the terminal is loaded only when the script first makes a window.
//
// Until then the family's stand-in (LateFamily, services.h) takes the module's place. The
// defaults of the family's methods answer as a program without the module; each first asks
// Loaded for the module's implementation and passes the call on when there is one. A
// default that needs the module (making an object, a question about the screen) asks with
// `load` set, and the module is loaded for it; one that does not (the data of the last
// event) only finds a module that is loaded already. So the methods of a family are written
// once, in its interface, with what each needs of the module; nothing else lists them.
#pragma once

namespace kvs {

template <typename Family> class LateLoadable {
public:
    virtual ~LateLoadable() = default;

protected:
    // The module's implementation of the family, loaded now when `load` (and not tried
    // before); null without one, and always for an implementation itself.
    virtual Family* Loaded(bool load) const {
        (void)load;
        return nullptr;
    }
};

} // namespace kvs
