// The program: runs a script file, in a window session or in a terminal. Under another
// name than its own it is a standalone program that runs the script attached to it.
#include "core/interpreter.h"
#include "desktop_loader.h"
#include "resources/messages.h"
#include "runtime/protection.h"
#include "services/console_desktop.h"
#include "services/single_copy.h"
#include "standalone/standalone.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char kUsage[] =
    "Usage: quillmor [--console] [/run] SCRIPT.kvs [ARGUMENT...]\n"
    "       quillmor --pack SCRIPT.kvs [FILE...] -o PROGRAM\n"
    "Runs a Kavuno script. The ARGUMENTs after the script are the script's: it reads them,\n"
    "as one text with those that hold blanks in double quotes, through \"コマンドライン\".\n"
    "\n"
    "  --console   message boxes and input boxes use the terminal\n"
    "              (automatic when no display is available, and on Qt's\n"
    "              offscreen and minimal platforms)\n"
    "  /run FILE   run FILE (the same as giving FILE)\n"
    "  --          what follows is the script and its arguments, even if it begins with -\n"
    "  --protection GROUPS\n"
    "              forbid the groups of system-affecting commands named by the\n"
    "              digits of GROUPS (0 registry, 1 files, 2 programs and the system,\n"
    "              3 native calls, 4 ask before each); \"\" allows everything\n"
    "  --protection-show\n"
    "              show the protection setting in force (all groups when the\n"
    "              stored setting cannot be read)\n"
    "  --pack SCRIPT.kvs [FILE...] -o PROGRAM\n"
    "              make PROGRAM, a copy of this program that runs SCRIPT.kvs by itself,\n"
    "              with the FILEs attached; when it starts it unpacks them into a\n"
    "              private temporary folder (libraries, *.so, beside itself) and deletes\n"
    "              them after the run. Its arguments are handed to the script, except\n"
    "              a first --console or /run.\n"
    "  -h, --help  show this help\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 when the script ran to its end, 1 when it could not be read (or,\n"
    "for a packed program, its attached files could not be unpacked), 2 when the run\n"
    "was ended from an error box or the options were not understood.\n";

// Qt's messages (warnings of its platform code and libraries) go to the debug log that
// QUILLMOR_DEBUG_LOG names, never to the terminal of a run.
void LogMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    static std::FILE* const log = [] {
        const char* path = std::getenv("QUILLMOR_DEBUG_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    if (!log) return;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fprintf(log, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    std::fflush(log);
}

// A run without a runtime folder (under cron, over ssh) gets a private folder of its own
// in the user's cache folder, one per machine.
void EnsureRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() && !qEnvironmentVariableIsEmpty("HOME"))
        cache = qEnvironmentVariable("HOME") + u"/.cache"_s;
    if (cache.isEmpty()) return;
    const QString folder = cache + u"/quillmor/runtime-"_s + QSysInfo::machineHostName();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return;
    const QFileInfo info(folder);
    if (info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

// What a copy of the program is: the program file with the script it runs (by its full
// path, so that one script started from two folders is the same program).
QString CopyIdentity(const QString& programPath, QString script) {
    if (script.size() >= 2 && script.startsWith(u'"') && script.endsWith(u'"'))
        script = script.mid(1, script.size() - 2);
    const QFileInfo file(script);
    return programPath + u'\n' + (file.exists() ? file.canonicalFilePath() : script);
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (x && *x) || (wayland && *wayland) || (platform && *platform);
}

// The program file as started (the target of the link the system keeps for the process).
QString ProgramFilePath(const char* argv0) {
    QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (self.endsWith(u" (deleted)")) self.chop(10);
    if (!self.isEmpty()) return self;
    return argv0 ? QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath() : QString();
}

// The arguments as one command line for the script, quoted where they hold blanks.
QString CommandLineText(const QStringList& args) {
    QStringList parts;
    for (const QString& arg : args)
        parts.append(arg.isEmpty() || arg.contains(u' ') ? u'"' + arg + u'"' : arg);
    return parts.join(u' ');
}

// quillmor --pack SCRIPT [FILE...] -o OUTPUT
int Pack(const QString& programPath, const QStringList& args) {
    QString script;
    QString output;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"-o") {
            if (i + 1 >= args.size() || !output.isEmpty()) {
                script.clear();
                break;
            }
            output = args[++i];
        } else if (script.isEmpty()) {
            script = args[i];
        } else {
            files.append(args[i]);
        }
    }
    if (script.isEmpty() || output.isEmpty()) {
        std::fputs("Usage: quillmor --pack SCRIPT.kvs [FILE...] -o PROGRAM\n", stderr);
        return 2;
    }
    QString error;
    if (!kvs::PackExecutable(programPath, script, files, output, &error)) {
        std::fprintf(stderr, "quillmor: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(LogMessage);
    EnsureRuntimeFolder();
    const QString programPath = ProgramFilePath(argc > 0 ? argv[0] : nullptr);
    // Under another name this is a standalone program: its arguments are its script's.
    const bool standalone = !kvs::IsInterpreterName(programPath);
    bool console = false;
    // The script and its arguments: for the interpreter, the first argument that is no
    // option and all after it; for a standalone program, all of them (but a first
    // --console).
    QStringList rest;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (standalone) {
            if (arg == u"--console")
                console = true;
            else
                rest.append(arg);
            continue;
        }
        if (!rest.isEmpty()) {
            rest.append(arg);
            continue;
        }
        if (arg == u"--") {
            for (int j = i + 1; j < argc; ++j)
                rest.append(QString::fromLocal8Bit(argv[j]));
            break;
        }
        if (arg == u"--pack") {
            QStringList args;
            for (int j = i + 1; j < argc; ++j)
                args.append(QString::fromLocal8Bit(argv[j]));
            return Pack(programPath, args);
        }
        if (arg == u"--help" || arg == u"-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == u"--version") {
            std::printf("quillmor %s\n", QUILLMOR_VERSION);
            return 0;
        }
        if (arg == u"--protection-show") {
            std::printf("%s\n", qPrintable(kvs::DescribeProtection(kvs::ReadProtection())));
            return 0;
        }
        if (arg == u"--protection") {
            QString groups = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
            QString unique;
            for (QChar c : groups) {
                if (c < u'0' || c > u'9') {
                    std::fputs("quillmor: --protection takes the digits 0 to 9\n", stderr);
                    return 2;
                }
                if (!unique.contains(c)) unique += c;
            }
            const QString key = unique.isEmpty() ? QString() : kvs::MakeProtectionKey(unique);
            if (!kvs::WriteProtectionKey(key)) {
                std::fputs("quillmor: the protection setting could not be written\n", stderr);
                return 1;
            }
            return 0;
        }
        if (arg == u"--console") {
            console = true;
            continue;
        }
        if (arg.size() > 1 && arg.startsWith(u'-')) {
            std::fprintf(stderr, "quillmor: unknown option %s\n\n", qPrintable(arg));
            std::fputs(kUsage, stderr);
            return 2;
        }
        rest.append(arg);
    }
    // "/run" before the file name is a switch (a standalone program then runs that file).
    const bool runSwitch =
        rest.size() > 1 && rest.front().compare(u"/run", Qt::CaseInsensitive) == 0;
    if (runSwitch) rest.removeFirst();
    QString scriptFile = standalone && !runSwitch ? QString() : rest.value(0);
    // What the script reads as its command line: the arguments after the script.
    const QString scriptArguments = CommandLineText(rest.mid(standalone && !runSwitch ? 0 : 1));

    const bool display = HasDisplay();
    // Qt's platforms without a screen draw into memory only: boxes there use the terminal.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal") console = true;
    // With a display the desktop module makes the application object with windows: at once
    // when boxes are windows, else when the script first makes or names an object.
    kvs::DesktopModule module(programPath);
    std::unique_ptr<kvs::DesktopSession> session;
    if (display && !console) session = module.Open(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (!session) app = std::make_unique<QCoreApplication>(argc, argv);
    if (!session || !session->ScreenVisible()) console = true;

    kvs::Services services;
    kvs::TerminalSystem terminalSystem(module);
    terminalSystem.StandIn(services);
    // Windows and controls need a display; without one, scripts that make them are told so.
    std::unique_ptr<kvs::LateDesktop> lateDesktop;
    if (session) {
        session->Provide(services);
    } else if (display) {
        lateDesktop = std::make_unique<kvs::LateDesktop>(module, argc, argv, app, session);
        lateDesktop->StandIn(services);
    }
    std::unique_ptr<kvs::ConsoleDesktop> consoleDesktop;
    if (console) {
        consoleDesktop = std::make_unique<kvs::ConsoleDesktop>();
        consoleDesktop->SetEventSources([&session] { return session && session->AnyWindowOpen(); });
        services.Desktop = consoleDesktop.get();
    } else {
        services.Desktop = &session->Boxes();
    }
    kvs::DesktopService* desktop = services.Desktop;

    kvs::Interpreter interpreter(services);
    // The objects outlive the interpreter: they must not reach it once it is gone.
    struct Detach {
        std::unique_ptr<kvs::DesktopSession>& session;
        ~Detach() {
            if (session) session->SetInterpreter(nullptr);
        }
    } detach{session};
    if (session) session->SetInterpreter(&interpreter);
    if (lateDesktop) lateDesktop->SetInterpreter(&interpreter);
    interpreter.CommandLineValue = scriptArguments;
    if (standalone && !runSwitch) {
        interpreter.RunMode = kvs::kRunModeExecutable;
        QString message;
        const QString title = interpreter.ProgramTitle;
        interpreter.ProgramTitle = QStringLiteral("ファイルを展開中");
        kvs::RemoveExtractedFilesOnSignals();
        if (session) session->SetBusyCursor(true);
        const std::optional<QString> script = kvs::ExtractAttachedFiles(programPath, &message);
        if (session) session->SetBusyCursor(false);
        interpreter.ProgramTitle = title;
        if (!script) {
            desktop->MessageBox(message, kvs::kIconError, interpreter.ProgramTitle,
                                kvs::DesktopService::BoxKind::Message);
            // There is no script: the loader reports it as not found.
            interpreter.RunFile(QString());
            return 1;
        }
        if (!message.isEmpty())
            desktop->MessageBox(message, kvs::kIconWarning, interpreter.ProgramTitle,
                                kvs::DesktopService::BoxKind::Message);
        kvs::ClaimCopyLock(programPath);
        const bool ran = interpreter.RunFile(*script);
        kvs::RemoveExtractedFiles();
        if (!ran) return 1;
        return interpreter.GetStatus() == kvs::kEndedByUser ? 2 : 0;
    }
    if (scriptFile.isEmpty()) {
        if (console) {
            const auto answer = desktop->InputBox(kvs::msg::Text(kvs::msg::kAskForProgramFile),
                                                  QString(), interpreter.ProgramTitle);
            if (!answer || answer->isEmpty()) return 0;
            scriptFile = *answer;
        } else {
            scriptFile = session->AskScriptFile();
            if (scriptFile.isEmpty()) return 0;
        }
    }
    kvs::ClaimCopyLock(CopyIdentity(programPath, scriptFile));
    if (!interpreter.RunFile(scriptFile)) return 1;
    return interpreter.GetStatus() == kvs::kEndedByUser ? 2 : 0;
}
