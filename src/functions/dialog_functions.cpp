// "質問" (a message box whose answer is the value) and "入力" (an input box).
#include "functions/function_handlers.h"
#include "resources/resource_tables.h"
#include "text/numerics.h"

namespace kvs {

// Gets the style piece unevaluated, as split below, so any evaluation of it is up to
// MessageBoxStyle.
int MessageBoxStyle(Kvs& kvs, const QString& style);

void FnAsk(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // Split without evaluating, so each piece is evaluated only where used: the title only when it
    // is given, otherwise the program title is used.
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const QString prompt = kvs.EvaluateValue(raw.value(0));
    const int style = MessageBoxStyle(kvs, raw.value(1));
    const QString title =
        raw.value(2).isEmpty() ? kvs.ProgramTitle : kvs.EvaluateValue(raw.value(2));
    const int answer =
        kvs.Desktop().MessageBox(prompt, style, title, DesktopService::BoxKind::Message);
    // The number of the button the answer chose becomes the value.
    result = QString::number(answer);
}

void FnInput(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // Pieces are evaluated at the split here: prompt, default text, title; when InputBox gives
    // nothing, the value is empty text.
    const QStringList values = kvs.SplitCallArguments(args, true);
    const QString title = values.value(2).isEmpty() ? kvs.ProgramTitle : values.value(2);
    result = kvs.Desktop().InputBox(values.value(0), values.value(1), title).value_or(QString());
}

} // namespace kvs
