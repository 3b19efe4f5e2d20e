// The built-in function handlers, by family.
#pragma once

#include "runtime/kvs.h"
#include "text/numerics.h"

#include <optional>
#include <span>
#include <string_view>

namespace kvs {

// One row of a family's functions, in the order of the function table: its names (synonyms
// joined by ","), its count, its particles and its handler.
struct FunctionRow {
    std::u16string_view names;
    qint16 count;
    std::u16string_view particles;
    FunctionHandler handler;
};
// Registers a family's rows in their order.
inline void RegisterRows(FunctionTable& table, std::span<const FunctionRow> rows) {
    for (const FunctionRow& row : rows)
        table.RegisterEntry(row.handler, row.names, row.count, row.particles);
}

// A whole-number argument of a width: 0 for a piece that is no number; nothing, with the
// overflow raised (or `tooLarge` reported), for a number outside the width.
template <typename Int>
std::optional<Int> WholeSlot(Kvs& kvs, const QString& piece,
                             std::optional<msg::Id> tooLarge = std::nullopt) {
    const auto value = num::ParseNumber(piece);
    if (!value) return Int(0);
    std::optional<Int> n;
    if constexpr (sizeof(Int) == 2)
        n = num::ToInt16(*value);
    else
        n = num::ToInt32(*value);
    if (n) return n;
    if (tooLarge)
        kvs.ReportError(*tooLarge, kIconWarning);
    else
        kvs.OverflowRaised = true;
    return std::nullopt;
}

// The function table in its registration order.
void RegisterFunctions(FunctionTable& table);
// The text functions ("左", "置き換え", "探せ" ...), in their registration order.
void RegisterStringFunctions(FunctionTable& table);

// The families, each with its own rows: encodings (encoding_functions.cpp), regular
// expressions (pattern_functions.cpp), lists, tables and dictionaries (list_functions.cpp),
// numbers (number_functions.cpp), dates and times (date_functions.cpp), facts about the
// interpreter and the system (system_functions.cpp), files and folders (file_functions.cpp).
void RegisterEncodingFunctions(FunctionTable& table);
void RegisterFileFunctions(FunctionTable& table);
void RegisterPatternFunctions(FunctionTable& table);
void RegisterListFunctions(FunctionTable& table);
// Numbers, dates and the system facts that need no screen (number_functions.cpp,
// date_functions.cpp, system_functions.cpp).
void RegisterNumberFunctions(FunctionTable& table);
void RegisterDateFunctions(FunctionTable& table);
void RegisterSystemFunctions(FunctionTable& table);
// The registry and settings files (registry_functions.cpp).
void RegisterRegistryFunctions(FunctionTable& table);

// The answer: "応答" / "それ".
void FnAnswer(QString& result, const QString& args, Kvs& kvs, const EntryData& data);
// Boxes: "質問", "入力".
void FnAsk(QString& result, const QString& args, Kvs& kvs, const EntryData& data);
void FnInput(QString& result, const QString& args, Kvs& kvs, const EntryData& data);
// One field of the last window event: mouse button and position, key, dropped files.
template <EventField Field>
void FnEventField(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.Events().EventValue(Field);
}

} // namespace kvs
