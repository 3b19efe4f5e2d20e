// A desktop module for the test of a module loaded late (late_binding.sh): its objects exist
// as soon as they are made, and it binds a verb that the core lists without a handler,
// "円", with the module's own data; the row holds the kana form "えん" too.
#include "desktop_module.h"
#include "runtime/kvs.h"
#include "services/console_desktop.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace kvs;

class MadeObjects : public ObjectHost {
public:
    bool HasObjects() const override { return true; }
    bool CreateObject(const QString&, const QString&, bool) override { return true; }
};

class TestSession : public DesktopSession {
public:
    TestSession(int& argc, char** argv) : app_(argc, argv) {}

    bool ScreenVisible() const override { return false; }
    DesktopService& Boxes() override { return boxes_; }
    void Provide(Services& services) override {
        services.Objects = &objects_;
        services.BindHandlers = {BindVerbs, this};
    }
    bool AnyWindowOpen() override { return false; }
    void SetInterpreter(Kvs*) override {}
    QString AskScriptFile() override { return QString(); }
    void SetBusyCursor(bool) override {}

    const QString name = u"試験モジュール"_s;

private:
    // What a bound form was given: its form, its phrases, and the module it came from.
    static void Draw(LineRecord& line, RunContext& ctx) {
        Kvs& kvs = *ctx.Owner;
        const auto* session = static_cast<const TestSession*>(line.Handler->Data.get());
        const QStringList& phrases = kvs.GetArguments(line, line.Handler->Joshi);
        kvs.Desktop().MessageBox(line.Handler->Name + u' ' + phrases.join(u'|') + u' ' +
                                     session->name,
                                 0, QString(), DesktopService::BoxKind::Message);
    }
    static void BindVerbs(Kvs& kvs, void* session) {
        kvs.Commands.Bind(u"円"_s, Draw, BorrowedData(session));
    }

    QCoreApplication app_;
    ConsoleDesktop boxes_;
    MadeObjects objects_;
};

} // namespace

extern "C" Q_DECL_EXPORT kvs::DesktopSession* quillmor_open_desktop(int& argc, char** argv) {
    return new TestSession(argc, argv);
}
