// "復元" as a verb: Base64 data restored into a file.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/encodings.h"
#include "text/file_io.h"
#include "text/script_files.h"

namespace kvs {

using namespace Qt::Literals::StringLiterals;

void CmdRestore(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を", u"へ"});
    const QStringList args = kvs.GetArguments(line, particles);
    if (!kvs.CheckProtection(1)) return;
    const QByteArray bytes = DecodeBase64(kvs.EvaluateValue(args[0]));
    const QString path = kvs.EvaluateValue(args[1]);
    // Written whole or not at all: a file that was there stays as it was on failure.
    if (path.isEmpty()) {
        kvs.ReportError(msg::kFileNotSaved, kIconError, path);
    } else if (const std::optional<int> error = ReplaceFile(ScriptPath(path), bytes)) {
        kvs.ReportError(msg::kFileNotSaved, kIconError, path + u"\r\n"_s + FileErrorText(*error));
    }
}

} // namespace kvs
