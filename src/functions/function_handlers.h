// The built-in function handlers, by family.
#pragma once

#include "runtime/kvs.h"

namespace kvs {

// The function table in its registration order.
void RegisterFunctions(FunctionTable& table);

// The families, each with its own rows: encodings (encoding_functions.cpp), regular
// expressions (pattern_functions.cpp), lists, tables and dictionaries (list_functions.cpp),
// files and folders (file_functions.cpp).
void RegisterEncodingFunctions(FunctionTable& table);
void RegisterFileFunctions(FunctionTable& table);
void RegisterPatternFunctions(FunctionTable& table);
void RegisterListFunctions(FunctionTable& table);

// The answer: "応答" / "それ".
void FnAnswer(QString& result, const QString& args, Kvs& kvs, const EntryData& data);
// Boxes: "質問", "入力".
void FnAsk(QString& result, const QString& args, Kvs& kvs, const EntryData& data);
void FnInput(QString& result, const QString& args, Kvs& kvs, const EntryData& data);
// One field of the last window event: mouse button and position, key, dropped files.
template <EventField Field>
void FnEventField(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.Objects().EventValue(Field);
}

} // namespace kvs
