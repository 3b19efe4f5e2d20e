// The stand-ins for services a program does not provide, and what every desktop service
// shares.
#include "services/services.h"

#include <QThread>

namespace kvs {
namespace {

// The desktop service used when none is given: no user, default buttons, cancelled inputs.
class NullDesktop final : public DesktopService {
public:
    // Fills answers for the style's buttons, then returns the default button's answer.
    // DefaultButtonOf keeps the index below the count, so only filled slots are read. Example:
    // OK/Cancel with only kDefaultButton2 set gives index 1, so the answer is kAnswerCancel.
    int MessageBox(const QString&, int style, const QString&, BoxKind) override {
        int answers[3];
        return answers[DefaultButtonOf(style, ButtonsOf(style, answers))];
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    void ProcessEvents() override {}
    bool HasEventSources() override { return false; }
};

} // namespace

// The low three bits of style pick the button set. answers must hold three slots and is filled
// left to right. Any unknown set falls back to a lone OK.
int ButtonsOf(int style, int answers[3]) {
    switch (style & 7) {
    case kButtonsOkCancel:
        answers[0] = kAnswerOk, answers[1] = kAnswerCancel;
        return 2;
    case kButtonsAbortRetryIgnore:
        answers[0] = kAnswerAbort, answers[1] = kAnswerRetry, answers[2] = kAnswerIgnore;
        return 3;
    case kButtonsYesNoCancel:
        answers[0] = kAnswerYes, answers[1] = kAnswerNo, answers[2] = kAnswerCancel;
        return 3;
    case kButtonsYesNo:
        answers[0] = kAnswerYes, answers[1] = kAnswerNo;
        return 2;
    case kButtonsRetryCancel:
        answers[0] = kAnswerRetry, answers[1] = kAnswerCancel;
        return 2;
    default:
        answers[0] = kAnswerOk;
        return 1;
    }
}

// The default-button bits divided by kDefaultButton2 give the index. An index past the button
// count falls back to the first button.
int DefaultButtonOf(int style, int count) {
    const int index = (style & (kDefaultButton2 | kDefaultButton3)) / kDefaultButton2;
    return index < count ? index : 0;
}

void DesktopService::Sleep(int milliseconds) {
    // Zero or negative durations return at once.
    if (milliseconds > 0) QThread::msleep(ulong(milliseconds));
}

// When Objects is an ObjectHost, every null family points at that same host, and families that
// were set are kept. Any other Objects leaves the copy unchanged.
Services Services::WithObjectFamilies() const {
    Services s = *this;
    if (auto* host = dynamic_cast<ObjectHost*>(Objects)) {
        const auto fill = [host](auto*& member) {
            if (!member) member = host;
        };
        fill(s.Windows);
        fill(s.Screen);
        fill(s.Keys);
        fill(s.Events);
        fill(s.Tray);
    }
    return s;
}

// The module's families are filled from its own ObjectHost first, so a module that gives only an
// ObjectHost still replaces every family. Null members keep the current service, and BindHandlers
// is never taken.
void Services::Take(const Services& module) {
    const Services given = module.WithObjectFamilies();
    const auto take = [](auto*& member, auto* provided) {
        if (provided) member = provided;
    };
    take(Desktop, given.Desktop);
    take(Objects, given.Objects);
    take(Windows, given.Windows);
    take(Screen, given.Screen);
    take(Keys, given.Keys);
    take(Events, given.Events);
    take(Tray, given.Tray);
    take(System, given.System);
    take(Drawing, given.Drawing);
    take(Dialogs, given.Dialogs);
    take(Printer, given.Printer);
    take(Media, given.Media);
    take(Clip, given.Clip);
    take(Messages, given.Messages);
    take(Plugins, given.Plugins);
}

struct NullServices::Impl {
    NullDesktop desktop;
    ObjectHost objects; // every object family
    SystemService system;
    Canvas drawing;
    CommonDialogs dialogs;
    PrintService printer;
    MediaService media;
    Clipboard clip;
    MessageChannels messages;
    PluginHost plugins;
    // The family members stay null here and are filled from objects in Complete.
    const Services all{.Desktop = &desktop,
                       .Objects = &objects,
                       .System = &system,
                       .Drawing = &drawing,
                       .Dialogs = &dialogs,
                       .Printer = &printer,
                       .Media = &media,
                       .Clip = &clip,
                       .Messages = &messages,
                       .Plugins = &plugins};
};

NullServices::NullServices() : impl_(std::make_unique<Impl>()) {}
NullServices::~NullServices() = default;

Services NullServices::Complete(const Services& given) {
    // The stand-ins (the objects' for every object family), with the given services in
    // their places.
    Services s = impl_->all.WithObjectFamilies();
    s.Take(given);
    return s;
}

} // namespace kvs
