// "復元" as a verb: Base64 data restored into a file.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/encodings.h"
#include "text/script_files.h"

#include <QSaveFile>

namespace kvs {

void CmdRestore(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を", u"へ"});
    const QStringList args = kvs.GetArguments(line, particles);
    if (!kvs.CheckProtection(1)) return;
    const QByteArray bytes = DecodeBase64(kvs.EvaluateValue(args[0]));
    const QString path = kvs.EvaluateValue(args[1]);
    // Written whole or not at all: a file that was there stays as it was on failure.
    QSaveFile file(ScriptPath(path));
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        kvs.ReportError(msg::kFileNotSaved, kIconError, path);
    }
}

} // namespace kvs
