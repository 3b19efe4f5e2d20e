// Plugin objects as command dispatch meets them: a statement whose object is a plugin is
// offered to the plugin before the verb table is searched. The defaults know no plugin.
#pragma once

#include <QString>

namespace kvs {

class PluginHost {
public:
    virtual ~PluginHost() = default;

    // Whether any plugin object exists; dispatch asks nothing more while none does.
    virtual bool HasPlugins() const { return false; }
    // Offers a command to the plugin object of that name: true when the name is a plugin
    // object and the plugin handled the verb.
    virtual bool RunCommand(const QString& objectName, const QString& verb,
                            const QString& argument) {
        (void)objectName, (void)verb, (void)argument;
        return false;
    }
    // Ends every plugin object of the run.
    virtual void CloseDown() {}
};

} // namespace kvs
