// The built-in function handlers, by family.
#pragma once

#include "interpreter/kvs.h"

namespace kvs {

// Values the argument text of a function splits into: raw pieces, or evaluated ones.
QStringList SplitCallArguments(Kvs& kvs, const QString& args, bool evaluate);

// The answer: "応答" / "それ".
void FnAnswer(QString& result, const QString& args, Kvs& kvs);
// Boxes: "質問", "入力".
void FnAsk(QString& result, const QString& args, Kvs& kvs);
void FnInput(QString& result, const QString& args, Kvs& kvs);
// The last window event: mouse button and position, key, dropped files.
void FnMouseButton(QString& result, const QString& args, Kvs& kvs);
void FnMouseX(QString& result, const QString& args, Kvs& kvs);
void FnMouseY(QString& result, const QString& args, Kvs& kvs);
void FnKeyName(QString& result, const QString& args, Kvs& kvs);
void FnKeyCode(QString& result, const QString& args, Kvs& kvs);
void FnDroppedFiles(QString& result, const QString& args, Kvs& kvs);

} // namespace kvs
