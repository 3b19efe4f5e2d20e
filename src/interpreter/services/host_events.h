// The events an embedding program (an editor, a plugin's host) receives from a run. Every
// parameter is passed by reference: the host answers through them.
#pragma once

#include <QString>

namespace kvs {

class HostEvents {
public:
    virtual ~HostEvents() = default;

    // Reading an item of the object "呼び出し元", and the answer to an error box when the
    // advanced error messages are on: the host sets result.
    virtual void GetData(QString& item, QString& result) {
        (void)item;
        (void)result;
    }
    // Assigning a value to an item of "呼び出し元"; notFound when the host does not know it.
    virtual void SetData(QString& item, QString& setNormal, double& setNum, QString& setPlain,
                         bool& notFound) {
        (void)item;
        (void)setNormal;
        (void)setNum;
        (void)setPlain;
        notFound = true;
    }
    // A command addressed to "呼び出し元", "中断" on pause, "報告" reports, "エラー" in the
    // advanced error mode; notFound when the host did not handle it.
    virtual void RunCmd(QString& verb, QString& argument, bool& notFound) {
        (void)verb;
        (void)argument;
        notFound = true;
    }
    // Declared for hosts; the interpreter does not raise it.
    virtual void RunFunc(QString& name, QString& arguments, bool& notFound) {
        (void)name;
        (void)arguments;
        notFound = true;
    }
};

} // namespace kvs
